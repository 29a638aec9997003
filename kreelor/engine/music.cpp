// Music: streams, the sequencer and the software mixers.
#include "kreelor/engine/music.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/sound.h"

namespace kreelor {

// Streams music through looping sound slots. fillbuffer refills part of a stream's buffer from its
// current segment, asks sequence for the next step whenever the segment runs out, and mixes
// one-shot sounds on top before copying into the platform buffer. sequence walks a byte-code table
// to pick the next segment, start further streams or queue mixes. addstreaming creates a slot,
// fills its whole buffer and starts playing; startmusic starts with sequence 2. The slot arrays
// and nobuffers are shared with the sound code; mixers live in parallel arrays compacted by
// deletemix.
int32_t mixbuffer[MAXMIXERS];
const uint8_t* mixwavedata[MAXMIXERS];
int32_t mixwavesize[MAXMIXERS], mixoffset[MAXMIXERS], mixposition[MAXMIXERS], mixsound[MAXMIXERS];
int32_t nomixers = 0;
// -1 until a mix starts; then its starting byte in the stream buffer, kept until something resets
// it.
int32_t trigposition = -1;
int32_t musicflag = 0;

// Byte codes: 0 x further stream, 1 x next segment, 2 n go to sequence n,
// 3 restart, 4 random sequence 2..8, 5 x mix; 0xFF ends (the segment repeats).
namespace {
const uint8_t seq1[] = {2, 2, 0xFF};
const uint8_t seq2[] = {5, 8, 5, 6, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 4, 5, 8, 1, 1, 4, 0xFF};
const uint8_t seq3[] = {5, 1, 1, 10, 1, 10, 1, 10, 1, 5, 5, 8, 1, 0, 4, 0xFF};
const uint8_t seq4[] = {5, 2, 1, 10, 1, 10, 1, 10, 1, 4, 1, 1, 4, 0xFF};
const uint8_t seq5[] = {5, 8, 5, 6, 1, 10, 1, 10, 1, 10, 1, 10, 1, 3, 5, 8, 1, 1, 4, 0xFF};
const uint8_t seq6[] = {5, 8, 5, 2, 1, 10, 1, 10, 1, 10, 1, 5, 1, 0, 4, 0xFF};
const uint8_t seq7[] = {1, 0, 5, 8, 1, 2, 4, 0xFF};
const uint8_t seq8[] = {5, 8, 5, 6, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 4,
                        5, 8, 5, 6, 1, 10, 1, 10, 1, 10, 1, 10, 1, 3, 1, 0, 4, 0xFF};
// The sequence a stream created next starts with (startmusic sets it).
const uint8_t* nextsequence = nullptr;
}  // namespace

// Entry 0 is empty so codes 1..8 index the table directly.
const uint8_t* const sequences[9] = {nullptr, seq1, seq2, seq3, seq4, seq5, seq6, seq7, seq8};

// A live stream slot lies in startbuffer..nobuffers-1, has a buffer, and the sound device exists.
static bool validslot(int slot) { return slot >= startbuffer && slot < nobuffers && lpSoundEffects[slot] && lpDS; }

void setbuffersound(int slot, int sound) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  buffersound[slot] = sound;
  bufferoffset[slot] = 0;
  if (!getwave(sound, nullptr, nullptr, &data, &size)) {
    // With no data the size is 0, so fillbuffer writes silence for this slot.
    bufferwavedata[slot] = nullptr;
    bufferwavesize[slot] = 0;
    if (!fatalerror) errormessage("Error Getting Wave Data");
    return;
  }
  bufferwavedata[slot] = data;
  bufferwavesize[slot] = size;
}

void addmixsound(int slot, int position, int sound) {
  // A full mixer table drops the sound. position is the byte in the next filled block where mixing
  // starts; negatives become 0.
  if (nomixers >= MAXMIXERS) return;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!getwave(sound, nullptr, nullptr, &data, &size)) {
    if (!fatalerror) errormessage("Error Getting Wave Data");
    return;
  }
  const int m = nomixers++;
  mixbuffer[m] = slot;
  mixwavedata[m] = data;
  mixwavesize[m] = (int32_t)std::min<uint32_t>(size, 0x7FFFFFFF);
  mixoffset[m] = 0;
  mixposition[m] = std::max(position, 0);
  mixsound[m] = sound;
}

// Removes by moving the last mixer into slot m, so order changes and index m holds a different
// mixer afterwards.
void deletemix(int m) {
  if (m < 0 || m >= nomixers) return;
  nomixers -= 1;
  mixbuffer[m] = mixbuffer[nomixers];
  mixwavedata[m] = mixwavedata[nomixers];
  mixwavesize[m] = mixwavesize[nomixers];
  mixoffset[m] = mixoffset[nomixers];
  mixposition[m] = mixposition[nomixers];
  mixsound[m] = mixsound[nomixers];
}

// position is passed to mix codes so a mix starts at the byte where the new segment begins.
void sequence(int slot, int position) {
  const uint8_t* p = bufferpointer[slot];
  if (!p) return;
  // The tables always reach a segment or an end within a few codes; the bound
  // only keeps a sequence that never chooses a segment from spinning.
  for (int steps = 0; steps < 256; ++steps) {
    switch (p[0]) {
      case 0:
        if (nobuffers < MAXBUFFERS) {
          bufferpointer[slot] = p + 2;
          // Clearing nextsequence leaves the new stream with no sequence, so sequence returns at
          // once for it and its segment repeats. With every buffer in use the code is skipped.
          nextsequence = nullptr;  // a further stream repeats its one segment
          addstreaming(p[1] + MUSICBASE, SOUNDMUSIC | SOUNDLOOP, 22050, 255);
        }
        p += 2;
        continue;
      case 1:
        setbuffersound(slot, p[1] + MUSICBASE);
        bufferpointer[slot] = p + 2;
        return;
      case 2:
        // An out-of-range number ends the walk with the pointer left on this code, so the current
        // segment keeps repeating.
        if (p[1] < 1 || p[1] > 8) break;
        p = bufferstarter[slot] = sequences[p[1]];
        continue;
      case 3:
        p = bufferstarter[slot];
        if (!p) break;
        continue;
      case 4:
        // For rand() values 0..32767 this picks 0..6, so sequences 2..8; for example 16384 gives
        // 3, sequence 5.
        p = bufferstarter[slot] = sequences[2 + ((rand() * 7) >> 15)];
        continue;
      case 5:
        addmixsound(slot, position, p[1] + MUSICBASE);
        p += 2;
        continue;
      default:
        break;
    }
    break;
  }
  // Stopping stores p on the code met, so the next exhausted segment meets the same code again.
  bufferpointer[slot] = p;
}

void fillbuffer(int slot, int offset, int bytes) {
  // offset and bytes are a range within the stream buffer; a dead slot or a range outside it
  // writes nothing.
  if (!validslot(slot) || offset < 0 || bytes <= 0 || offset + bytes > STREAMSIZE) return;
  uint8_t out[STREAMSIZE];  // on the stack: a further stream started here fills its own
  int pos = 0;
  while (pos < bytes) {
    uint32_t left = bufferwavesize[slot] - std::min(bufferoffset[slot], bufferwavesize[slot]);
    if (left == 0) {
      bufferoffset[slot] = 0;  // the segment repeats unless the sequence picks another
      sequence(slot, pos);
      // No segment to play: the rest of the block is filled with 128, the silent level of 8-bit
      // unsigned samples.
      if (bufferwavesize[slot] == 0 || !bufferwavedata[slot]) {
        std::memset(out + pos, 128, (size_t)(bytes - pos));
        break;
      }
      continue;
    }
    const uint32_t n = std::min<uint32_t>(left, (uint32_t)(bytes - pos));
    std::memcpy(out + pos, bufferwavedata[slot] + bufferoffset[slot], n);
    bufferoffset[slot] += n;
    pos += (int)n;
  }
  for (int m = 0; m < nomixers; ++m) {
    if (mixbuffer[m] != slot) continue;
    const int start = mixposition[m];
    // Example: 4096-byte blocks and mixposition 5000 leave 904 for the next block.
    if (start >= bytes) {  // starts in a later block
      mixposition[m] -= bytes;
      continue;
    }
    if (mixoffset[m] == 0 && trigposition == -1) trigposition = offset + start;
    const int n = std::min(mixwavesize[m] - mixoffset[m], bytes - start);
    const uint8_t* w = mixwavedata[m] + mixoffset[m];
    uint8_t* o = out + start;
    for (int i = 0; i < n; ++i) {
      // Samples are added around 128 and clamped: 200 and 200 give 272, stored as 255.
      const int s = o[i] + w[i] - 128;
      o[i] = (uint8_t)(s < 0 ? 0 : s > 255 ? 255 : s);
    }
    mixoffset[m] += std::max(n, 0);
    mixposition[m] = 0;
    // A finished mixer gets slot -1, which matches no stream.
    if (mixoffset[m] >= mixwavesize[m]) mixbuffer[m] = -1;
  }
  platform::Mixer& mx = *lpDS->mixer;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t b1 = 0, b2 = 0;
  // A lock may return two pieces when the range wraps; both are copied from the one block.
  if (!mx.lock(lpSoundEffects[slot]->voice, (uint32_t)offset, (uint32_t)bytes, &p1, &b1, &p2, &b2)) return;
  std::memcpy(p1, out, b1);
  if (p2 && b2) std::memcpy(p2, out + b1, std::min<uint32_t>(b2, (uint32_t)bytes - b1));
  mx.unlock(lpSoundEffects[slot]->voice);
}

int addstreaming(int sound, int flags, int frequency, int volume) {
  const uint8_t* seq = nextsequence;
  // Consumed even on failure, so a stale sequence never attaches to a later stream.
  nextsequence = nullptr;
  if (nobuffers >= MAXBUFFERS || !lpDS) return 0;
  flags |= SOUNDSTREAM;
  int32_t type = 0;
  const uint8_t* fmt = nullptr;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // Once a fatal box has been shown, failure returns 0 without another message.
  if (!getwave(sound, &type, &fmt, &data, &size)) return fatalerror ? 0 : errormessage("Error Reading Wave Data");
  platform::WaveFormat wf;
  dsbuffer_t* b = waveformat(fmt, wf) ? dscreatestream(wf, STREAMSIZE) : nullptr;
  if (!b) return errormessage("Error Creating Sound Buffer");
  const int slot = nobuffers;
  lpSoundEffects[slot] = b;
  bufferflags[slot] = (uint8_t)flags;
  buffervolume[slot] = (int16_t)std::clamp(volume, -32768, 32767);
  buffersound[slot] = sound;
  buffermodulate[slot] = 0;
  bufferposition[slot] = 0;
  bufferwavedata[slot] = data;
  bufferwavesize[slot] = size;
  bufferoffset[slot] = 0;
  bufferpointer[slot] = bufferstarter[slot] = seq;
  // Counted before the first fill: the sequencer may start a further stream.
  nobuffers += 1;
  platform::Mixer& mx = *lpDS->mixer;
  mx.set_frequency(b->voice, frequency);
  setslotvolume(slot);
  mx.set_position(b->voice, 0);
  fillbuffer(slot, 0, STREAMSIZE);
  dsplay(b, flags & SOUNDLOOP);
  return 1;
}

void startmusic() {
  nextsequence = sequences[2];
  addstreaming(31, SOUNDMUSIC | SOUNDLOOP, 22050, 255);
}

void fademusic() {
  for (int i = startbuffer; i < nobuffers; ++i)
    if (bufferflags[i] & SOUNDMUSIC) bufferflags[i] |= SOUNDFADE;
}

void setmusicmod(int step) {
  for (int i = startbuffer; i < nobuffers; ++i)
    if (bufferflags[i] & SOUNDMUSIC) {
      bufferflags[i] |= SOUNDSLIDE;
      buffermodulate[i] = step;
    }
}

void setmusicvolume() {
  for (int i = startbuffer; i < nobuffers; ++i)
    if (bufferflags[i] & SOUNDMUSIC) setslotvolume(i);
}

}  // namespace kreelor
