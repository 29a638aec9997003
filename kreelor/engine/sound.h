// Sound effects over a small virtual DirectSound: one ready-made buffer per
// library sound, duplicated for every playing copy, in 256 slots. Slots from
// `startbuffer` on are the playing instances (effect copies and music streams).
// The virtual DirectSound plays through platform/'s mixer; without a sound
// device that mixer is simply not heard.
#pragma once
#include <cstdint>

#include "platform/audio.h"

namespace kreelor {

constexpr int MAXBUFFERS = 256;

// bufferflags bits.
enum : uint8_t {
  SOUNDLOOP = 0x01,
  SOUNDFADE = 0x10,
  SOUNDSLIDE = 0x20,
  SOUNDSTREAM = 0x40,
  SOUNDMUSIC = 0x80,  // loudness follows musicvolume, otherwise effectsvolume
};

// ---- DirectSound stand-in ---------------------------------------------------

enum : int32_t { DS_OK = 0, DSERR_GENERIC = -1, DSERR_BUFFERLOST = -2 };

struct dsbuffer_t {
  platform::VoiceId voice = platform::kNoVoice;  // none for the primary buffer
  bool primary = false;
  bool playing = false;  // the primary's state; secondary buffers ask the mixer
  bool lost = false;     // taken by another application; restore, then refill
};

struct dsobject_t {
  platform::Mixer* mixer = nullptr;
  bool priority = false;  // cooperative level set
};

// Calls that can be told to fail (tests, and --dsfail NAME by hand).
enum dscall : uint32_t {
  DSC_CREATE = 1u << 0,
  DSC_COOPERATIVE = 1u << 1,
  DSC_PRIMARY = 1u << 2,
  DSC_PLAYPRIMARY = 1u << 3,
  DSC_BUFFER = 1u << 4,
  DSC_FILL = 1u << 5,
  DSC_DUPLICATE = 1u << 6,
};
extern uint32_t dsfailmask;

extern dsobject_t* lpDS;

// ---- Slots ----------------------------------------------------------------------

extern dsbuffer_t* lpSoundEffects[MAXBUFFERS];
extern int32_t nosounds, nobuffers, startbuffer;

extern uint8_t bufferflags[MAXBUFFERS];
extern int16_t buffervolume[MAXBUFFERS];
extern int32_t buffersound[MAXBUFFERS];
extern int32_t buffermodulate[MAXBUFFERS];
extern uint32_t bufferposition[MAXBUFFERS];
extern const uint8_t* bufferwavedata[MAXBUFFERS];
extern uint32_t bufferwavesize[MAXBUFFERS];
extern uint32_t bufferoffset[MAXBUFFERS];
extern const uint8_t* bufferpointer[MAXBUFFERS];
extern const uint8_t* bufferstarter[MAXBUFFERS];

// Player levels 0..256 (the sound screen keeps them within 128..256).
extern int32_t musicvolume, effectsvolume;

// Attenuation in hundredths of a decibel of volume v (0..255) at class level c
// (0..256): linear in v, 0 loudest, -10000 silent. Values outside the ranges
// are clamped.
int32_t soundloudness(int32_t v, int32_t c);
// Applies the loudness of a slot from its volume and class.
void setslotvolume(int slot);

int initsound(int32_t window);
int loadsoundeffect(int sound);
// Copies a sound's wave data into a buffer (creation and refill after a loss).
int fillsoundbuffer(dsbuffer_t* buffer, int sound);
// Refills the ready-made buffer of a sound (after its memory was lost).
int reloadsoundbuffer(int sound);
int addsound(int sound, int flags, int frequency, int volume);
void checksounds();
void updatesounds();
void deletebuffer(int slot);
void releasesound();

// Every buffer loses its memory, as when another application takes the device.
void losesoundbuffers();

// Buffer calls of the stand-in, shared with the music unit.
dsbuffer_t* dscreatebuffer(const platform::WaveFormat& fmt, const uint8_t* data, uint32_t bytes);
dsbuffer_t* dscreatestream(const platform::WaveFormat& fmt, uint32_t bytes);
void dsrelease(dsbuffer_t* buffer);
int32_t dsplay(dsbuffer_t* buffer, bool loop);
// The wave format of a library sound from its "fmt " chunk; false when unusable.
bool waveformat(const uint8_t* fmt, platform::WaveFormat& out);

}  // namespace kreelor
