// Music: a 2-second stream refilled half by half, whose segments a small
// byte-code sequencer chooses, with further waves mixed into it in software.
// Music waves are 8-bit mono at 22050 Hz.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int STREAMSIZE = 44100;  // bytes of a music stream's buffer
constexpr int STREAMHALF = 22050;  // refilled one half at a time
constexpr int MAXMIXERS = 256;
constexpr int MUSICBASE = 24;      // segment x of the byte code is library sound x + 24

extern int32_t mixbuffer[MAXMIXERS];  // the stream slot mixed into, -1 when finished
extern const uint8_t* mixwavedata[MAXMIXERS];
extern int32_t mixwavesize[MAXMIXERS], mixoffset[MAXMIXERS], mixposition[MAXMIXERS], mixsound[MAXMIXERS];
extern int32_t nomixers;

extern int32_t trigposition;  // stream position where a mixed wave starts, -1 when none
extern int32_t musicflag;     // 1 once playback passed trigposition (the game clears it)

// The sequences 1..8 (entry 0 is none), each ending in a byte that is no code.
extern const uint8_t* const sequences[9];

int addstreaming(int sound, int flags, int frequency, int volume);
void addmixsound(int slot, int position, int sound);
void fillbuffer(int slot, int offset, int bytes);
void sequence(int slot, int position);
void setbuffersound(int slot, int sound);
void deletemix(int mixer);

void startmusic();
void fademusic();
void setmusicmod(int step);
void setmusicvolume();

}  // namespace kreelor
