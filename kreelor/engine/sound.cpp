// Sound effects: the virtual DirectSound, the slot table and its upkeep.
#include "kreelor/engine/sound.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/music.h"

namespace kreelor {

uint32_t dsfailmask = 0;
// Null until initsound and again after releasesound; most calls below return early while it is
// null.
dsobject_t* lpDS = nullptr;
// Has no mixer voice: dsplay only marks it playing, and releasesound deletes it without dsrelease.
static dsbuffer_t* primarybuffer = nullptr;

// Slots below startbuffer hold the ready-made buffer of the sound with that number (null for
// type-1 sounds); slots startbuffer..nobuffers-1 hold playing copies, packed without gaps.
dsbuffer_t* lpSoundEffects[MAXBUFFERS];
int32_t nosounds = 0, nobuffers = 0, startbuffer = 0;

// Per-slot fields kept in step with lpSoundEffects; deletebuffer moves all of them together.
uint8_t bufferflags[MAXBUFFERS];
int16_t buffervolume[MAXBUFFERS];
int32_t buffersound[MAXBUFFERS];
int32_t buffermodulate[MAXBUFFERS];
uint32_t bufferposition[MAXBUFFERS];
const uint8_t* bufferwavedata[MAXBUFFERS];
uint32_t bufferwavesize[MAXBUFFERS];
uint32_t bufferoffset[MAXBUFFERS];
const uint8_t* bufferpointer[MAXBUFFERS];
const uint8_t* bufferstarter[MAXBUFFERS];

int32_t musicvolume = 0, effectsvolume = 0;

// ---- DirectSound stand-in -----------------------------------------------------

static uint32_t le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  // Reads little-endian by folding bytes from the last down to the first.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

bool waveformat(const uint8_t* fmt, platform::WaveFormat& out) {
  if (!fmt) return false;
  const uint32_t size = le(fmt - 4, 4);  // the chunk's size field sits just before its data
  const uint32_t channels = le(fmt + 2, 2), rate = le(fmt + 4, 4), align = le(fmt + 12, 2);
  // A chunk shorter than 16 bytes has no bits field, so bits come from the block align: align 4
  // with 2 channels gives 4 * 8 / 2 = 16.
  uint32_t bits = size >= 16 ? le(fmt + 14, 2) : (channels ? align * 8 / channels : 0);
  // Zero channels gave bits 0 above and is rejected here along with other shapes the mixer is not
  // asked to play.
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1 || rate > 1000000) return false;
  out.channels = (int)channels;
  out.bits = (int)bits;
  out.rate = (int)rate;
  return true;
}

dsbuffer_t* dscreatebuffer(const platform::WaveFormat& fmt, const uint8_t* data, uint32_t bytes) {
  if (!lpDS || (dsfailmask & DSC_BUFFER)) return nullptr;
  platform::VoiceId v = lpDS->mixer->create(fmt, data, bytes);
  if (v == platform::kNoVoice) return nullptr;
  // The dsbuffer_t owns its voice; dsrelease destroys both.
  auto* b = new dsbuffer_t;
  b->voice = v;
  return b;
}

dsbuffer_t* dscreatestream(const platform::WaveFormat& fmt, uint32_t bytes) {
  if (!lpDS || (dsfailmask & DSC_BUFFER)) return nullptr;
  platform::VoiceId v = lpDS->mixer->create_stream(fmt, bytes);
  if (v == platform::kNoVoice) return nullptr;
  auto* b = new dsbuffer_t;
  b->voice = v;
  return b;
}

static dsbuffer_t* dsduplicate(const dsbuffer_t* source) {
  if (!lpDS || !source || (dsfailmask & DSC_DUPLICATE)) return nullptr;
  platform::VoiceId v = lpDS->mixer->duplicate(source->voice);
  if (v == platform::kNoVoice) return nullptr;
  auto* b = new dsbuffer_t;
  b->voice = v;
  // A duplicate of a lost buffer starts lost too, which sends addsound down its restore path.
  b->lost = source->lost;  // a copy shares the source's memory
  return b;
}

void dsrelease(dsbuffer_t* buffer) {
  if (!buffer) return;
  if (lpDS && buffer->voice != platform::kNoVoice) lpDS->mixer->destroy(buffer->voice);
  delete buffer;
}

int32_t dsplay(dsbuffer_t* buffer, bool loop) {
  if (!buffer || !lpDS) return DSERR_GENERIC;
  // Lost is checked before the primary case, so a lost buffer of either kind reports
  // DSERR_BUFFERLOST.
  if (buffer->lost) return DSERR_BUFFERLOST;
  if (buffer->primary) {
    if (dsfailmask & DSC_PLAYPRIMARY) return DSERR_GENERIC;
    buffer->playing = true;
    return DS_OK;
  }
  lpDS->mixer->play(buffer->voice, loop);
  return DS_OK;
}

void losesoundbuffers() {
  // Only slots below nobuffers are marked, ready-made buffers and playing copies alike.
  for (int i = 0; i < nobuffers; ++i)
    if (lpSoundEffects[i]) lpSoundEffects[i]->lost = true;
}

// ---- Loudness --------------------------------------------------------------------

int32_t soundloudness(int32_t v, int32_t c) {
  v = std::clamp(v, 0, 255);
  c = std::clamp(c, 0, 256);
  // Scales v by c/256, maps 0..255 to 0..9960 and shifts down by 10000: v 255, c 256 gives 255,
  // then 9960, then -40; v 128, c 128 gives 64, then 2500, then -7500; v 0 gives -10000.
  return ((((v * c) >> 8) * 10000) >> 8) - 10000;
}

void setslotvolume(int slot) {
  if (slot < 0 || slot >= nobuffers || !lpSoundEffects[slot] || !lpDS) return;
  const int32_t level = (bufferflags[slot] & SOUNDMUSIC) ? musicvolume : effectsvolume;
  lpDS->mixer->set_volume(lpSoundEffects[slot]->voice, soundloudness(buffervolume[slot], level));
}

// ---- Start-up and ready-made buffers -----------------------------------------------

int fillsoundbuffer(dsbuffer_t* buffer, int sound) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // Only the wave data and its size are asked for; type and format are not needed to refill.
  if (!buffer || !lpDS || (dsfailmask & DSC_FILL) || !getwave(sound, nullptr, nullptr, &data, &size)) return 0;
  void* p1 = nullptr;
  uint32_t b1 = 0;
  if (!lpDS->mixer->lock(buffer->voice, 0, size, &p1, &b1, nullptr, nullptr)) return 0;
  // Copies no more than the lock granted, so a shorter lock cannot be overrun.
  std::memcpy(p1, data, std::min(b1, size));
  lpDS->mixer->unlock(buffer->voice);
  return 1;
}

int reloadsoundbuffer(int sound) {
  // Only ready-made slots can be refilled; playing copies share their memory.
  if (sound < 0 || sound >= startbuffer || !lpSoundEffects[sound]) return 0;
  lpSoundEffects[sound]->lost = false;
  return fillsoundbuffer(lpSoundEffects[sound], sound);
}

int loadsoundeffect(int sound) {
  int32_t type = 0;
  const uint8_t* fmt = nullptr;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // With fatalerror already set it returns 0 without adding a message.
  if (!getwave(sound, &type, &fmt, &data, &size)) return fatalerror ? 0 : errormessage("Error Reading Wave Data");
  // A type-1 sound gets no buffer and its slot stays null.
  if (type == 1) return 0;
  platform::WaveFormat wf;
  dsbuffer_t* b = waveformat(fmt, wf) ? dscreatebuffer(wf, data, size) : nullptr;
  if (!b) return errormessage("Error Creating Sound Buffer");
  if (!fillsoundbuffer(b, sound)) {
    // Released before the message so a failed fill keeps no voice.
    dsrelease(b);
    return errormessage("Error Filling Sound Buffer");
  }
  lpSoundEffects[sound] = b;
  return 1;
}

static void clearslots() {
  // Pointers are dropped, not released; releasesound frees the buffers before calling this.
  for (auto& b : lpSoundEffects) b = nullptr;
  nosounds = nobuffers = startbuffer = 0;
  nomixers = 0;
  trigposition = -1;
  musicflag = 0;
}

int initsound(int32_t window) {
  (void)window;
  clearslots();
  // The library must load before any device work; failure here returns 0 without a message.
  if (!loadsounds("kreel.slb")) return 0;
  if (dsfailmask & DSC_CREATE) return errormessage("Error Initializing Direct Sound");
  lpDS = new dsobject_t;
  lpDS->mixer = &platform::mixer();
  if (dsfailmask & DSC_COOPERATIVE) return errormessage("Error Setting Direct Sound Cooperative Level");
  lpDS->priority = true;
  if (dsfailmask & DSC_PRIMARY) return errormessage("Error Creating Primary Sound Buffer");
  primarybuffer = new dsbuffer_t;
  primarybuffer->primary = true;
  // Each simulated failure step returns before the next object is made.
  if (dsplay(primarybuffer, true) != DS_OK) {
    delete primarybuffer;
    primarybuffer = nullptr;
    return errormessage("Error Playing Primary Sound Buffer");
  }
  // sounds[0] holds the library's sound count.
  nosounds = sounds[0];
  // A type-1 sound keeps its slot empty; the playing instances start after the
  // last ready-made buffer, so a library that lists a type-1 sound too early
  // cannot have its later buffers overwritten by playing copies.
  for (int s = 0; s < nosounds; ++s) {
    // nobuffers ends one past the last sound that got a buffer, so null slots in between stay
    // inside the ready-made range.
    if (loadsoundeffect(s)) nobuffers = s + 1;
    if (fatalerror) return 0;
  }
  startbuffer = nobuffers;
  return 1;
}

// ---- Playing effects -----------------------------------------------------------------

int addsound(int sound, int flags, int frequency, int volume) {
  if (nobuffers >= MAXBUFFERS || !lpDS || sound < 0 || sound >= startbuffer || !lpSoundEffects[sound]) return 0;
  // The slot fields are written before the copy exists; nobuffers grows only on success, so a
  // failed attempt leaves them unused.
  const int slot = nobuffers;
  bufferflags[slot] = (uint8_t)flags;
  buffervolume[slot] = (int16_t)std::clamp(volume, -32768, 32767);
  buffersound[slot] = sound;
  buffermodulate[slot] = 0;
  bufferposition[slot] = 0;
  bufferwavedata[slot] = nullptr;
  bufferwavesize[slot] = bufferoffset[slot] = 0;
  bufferpointer[slot] = bufferstarter[slot] = nullptr;
  dsbuffer_t* copy = dsduplicate(lpSoundEffects[sound]);
  if (!copy) return 0;
  platform::Mixer& m = *lpDS->mixer;
  m.set_frequency(copy->voice, frequency);
  m.set_volume(copy->voice, soundloudness(buffervolume[slot], (flags & SOUNDMUSIC) ? musicvolume : effectsvolume));
  m.set_position(copy->voice, 0);
  int32_t r = dsplay(copy, flags & SOUNDLOOP);
  // The copy inherited the lost mark: it is cleared, the source is refilled, and play is retried
  // from position 0.
  if (r == DSERR_BUFFERLOST) {
    copy->lost = false;  // restore
    r = reloadsoundbuffer(sound) ? DS_OK : DSERR_GENERIC;
    if (r == DS_OK) {
      m.set_position(copy->voice, 0);
      r = dsplay(copy, flags & SOUNDLOOP);
    }
  }
  if (r != DS_OK) {
    dsrelease(copy);
    return 0;
  }
  lpSoundEffects[slot] = copy;
  nobuffers += 1;
  return 1;
}

// ---- Upkeep -------------------------------------------------------------------------

void deletebuffer(int slot) {
  // Ready-made slots below startbuffer are never deleted here.
  if (slot < startbuffer || slot >= nobuffers) return;
  dsrelease(lpSoundEffects[slot]);
  nobuffers -= 1;
  // Mixers fed by the removed slot are marked -1 for checksounds to drop.
  for (int m = 0; m < nomixers; ++m)
    if (mixbuffer[m] == slot) mixbuffer[m] = -1;
  const int last = nobuffers;
  // The last slot fills the hole: with slots 10..14 and slot 11 deleted, nobuffers goes 15 to 14
  // and slot 14 moves into 11, its mixers following.
  if (slot != last) {
    lpSoundEffects[slot] = lpSoundEffects[last];
    bufferflags[slot] = bufferflags[last];
    buffervolume[slot] = buffervolume[last];
    buffersound[slot] = buffersound[last];
    buffermodulate[slot] = buffermodulate[last];
    bufferposition[slot] = bufferposition[last];
    bufferwavedata[slot] = bufferwavedata[last];
    bufferwavesize[slot] = bufferwavesize[last];
    bufferoffset[slot] = bufferoffset[last];
    bufferpointer[slot] = bufferpointer[last];
    bufferstarter[slot] = bufferstarter[last];
    for (int m = 0; m < nomixers; ++m)
      if (mixbuffer[m] == last) mixbuffer[m] = slot;
  }
  lpSoundEffects[last] = nullptr;
}

// True when playback moved from `from` to `to` across `mark` (to below from: it
// wrapped past the end of the buffer).
static bool passed(uint32_t from, uint32_t to, int32_t mark) {
  // A negative mark means no trigger is pending.
  if (mark < 0) return false;
  const uint32_t t = (uint32_t)mark;
  // Wrapped case: from 900 to 100 passes a mark of 50 (at or below to) or of 950 (above from).
  return to >= from ? (from < t && t <= to) : (t > from || t <= to);
}

void checksounds() {
  if (!lpDS) return;
  platform::Mixer& mx = *lpDS->mixer;
  if (nobuffers > startbuffer) {
    // Slots are compacted while the timer is disabled.
    disabletimer();
    for (int i = startbuffer; i < nobuffers;) {
      // A volume at or below 128 counts as faded out, the same as a finished voice.
      if (buffervolume[i] <= 128 || !mx.playing(lpSoundEffects[i]->voice))
        deletebuffer(i);  // the last slot moved into i: look at i again
      else
        ++i;
    }
    enabletimer();
  }
  for (int i = startbuffer; i < nobuffers; ++i) {
    if (!(bufferflags[i] & SOUNDSTREAM)) continue;
    const uint32_t pos = mx.position(lpSoundEffects[i]->voice), prev = bufferposition[i];
    // Crossing the trigger sets musicflag once and clears the trigger.
    if (passed(prev, pos, trigposition)) {
      musicflag = 1;
      trigposition = -1;
    }
    // A wrap means play is in the first half, so the second half is refilled; moving into the
    // second half refills the first.
    if (pos < prev)
      fillbuffer(i, STREAMHALF, STREAMHALF);
    else if (prev < (uint32_t)STREAMHALF && pos >= (uint32_t)STREAMHALF)
      fillbuffer(i, 0, STREAMHALF);
    bufferposition[i] = pos;
  }
  for (int m = 0; m < nomixers;) {
    // m is not advanced after a removal.
    if (mixbuffer[m] == -1)
      deletemix(m);
    else
      ++m;
  }
}

void updatesounds() {
  if (!lpDS) return;
  platform::Mixer& mx = *lpDS->mixer;
  for (int i = startbuffer; i < nobuffers; ++i) {
    if (bufferflags[i] & SOUNDFADE) {
      // Fading lowers the volume by one per call until checksounds deletes the slot at 128.
      if (buffervolume[i] > -32768) buffervolume[i] -= 1;
      setslotvolume(i);
    }
    if (bufferflags[i] & SOUNDSLIDE) {
      const int32_t f = mx.frequency(lpSoundEffects[i]->voice) + buffermodulate[i];
      // Sliding adds buffermodulate to the frequency each call, held within 100..100000.
      mx.set_frequency(lpSoundEffects[i]->voice, std::clamp(f, 100, 100000));
    }
  }
}

void releasesound() {
  // Releases ready-made buffers and playing copies alike before the table is cleared.
  for (int i = 0; i < nobuffers; ++i) dsrelease(lpSoundEffects[i]);
  delete primarybuffer;
  primarybuffer = nullptr;
  delete lpDS;
  lpDS = nullptr;
  clearslots();
  freesounds();
}

}  // namespace kreelor
