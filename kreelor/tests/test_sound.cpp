// Sound slots, the loudness rule, streaming refills, the sequencer and its
// mixers, over a small library whose segments are recognisable by their bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common.h"
#include "kreelor/art/slbfile.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/music.h"
#include "kreelor/engine/sound.h"
#include "platform/files.h"

using namespace kreelor;

namespace {

// Segment x (sound 24 + x) is filled with byte 100 + x; effects are 0.1 s of 8-bit noise.
constexpr int NSOUNDS = 35;
uint8_t segbyte(int x) { return (uint8_t)(100 + x); }

std::vector<uint8_t> library(const std::vector<int>& segsizes, int effects = 24) {
  std::vector<kreelorart::SoundEntry> e;
  for (int s = 0; s < effects; ++s) {
    std::vector<uint8_t> w(2205);
    for (size_t i = 0; i < w.size(); ++i) w[i] = (uint8_t)(128 + ((i * 37 + s) % 64) - 32);
    e.push_back({0, kreelorart::encode_wav(22050, 1, 8, w)});
  }
  for (int x = 0; x < NSOUNDS - 24; ++x)
    e.push_back({1, kreelorart::encode_wav(22050, 1, 8, std::vector<uint8_t>((size_t)segsizes[(size_t)x], segbyte(x)))});
  return kreelorart::encode_slb(e);
}

std::vector<int> sizes(int all) { return std::vector<int>(NSOUNDS - 24, all); }

struct Sound : testing::Test {
  std::string olddir;
  void SetUp() override {
    char buf[4096];
    olddir = getcwd(buf, sizeof buf) ? buf : "/";
    const std::string dir = ktest::tempdir() + "/sound";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    ktest::resetengine();
    musicvolume = effectsvolume = 256;
    timerflag = 0;
  }
  void TearDown() override {
    releasesound();
    dsfailmask = 0;
    fatalerror = 0;
    EXPECT_EQ(chdir(olddir.c_str()), 0);
  }
  void start(const std::vector<uint8_t>& lib) {
    ktest::writetemp("sound/kreel.slb", lib);
    ASSERT_EQ(initsound(0), 1) << ktest::onebox();
  }
  // Advances playback by `bytes` bytes of a 22050 Hz voice (the mixer runs at 44100).
  static void play(int bytes) {
    std::vector<int16_t> out(4096 * 2);
    size_t frames = (size_t)bytes * 2;
    while (frames) {
      const size_t n = std::min<size_t>(frames, 4096);
      platform::mixer().render(out.data(), n);
      frames -= n;
    }
  }
  // A copy of a stream's buffer.
  static std::vector<uint8_t> streambytes(int slot) {
    void* p = nullptr;
    uint32_t n = 0;
    platform::Mixer& m = platform::mixer();
    EXPECT_TRUE(m.lock(lpSoundEffects[slot]->voice, 0, STREAMSIZE, &p, &n, nullptr, nullptr));
    std::vector<uint8_t> v((uint8_t*)p, (uint8_t*)p + n);
    m.unlock(lpSoundEffects[slot]->voice);
    return v;
  }
  static int volumeof(int slot) { return platform::mixer().volume(lpSoundEffects[slot]->voice); }
};

}  // namespace

TEST(SoundLoudness, LinearRuleAtItsEnds) {
  struct {
    int v, c, want;
  } cases[] = {{0, 256, -10000},  {255, 0, -10000},  {255, 256, -40},    {128, 256, -5000},
               {255, 128, -5040}, {1, 256, -9961},   {300, 256, -40},    {-7, 256, -10000},
               {255, 512, -40},   {128, 128, -7500}, {200, 224, -3165}};
  for (auto& c : cases) EXPECT_EQ(soundloudness(c.v, c.c), c.want) << c.v << " " << c.c;
}

TEST_F(Sound, StartUpMakesReadyBuffersForEffectsOnly) {
  start(library(sizes(3000)));
  EXPECT_EQ(nosounds, NSOUNDS);
  EXPECT_EQ(startbuffer, 24);
  EXPECT_EQ(nobuffers, 24);
  for (int s = 0; s < 24; ++s) EXPECT_NE(lpSoundEffects[s], nullptr) << s;
  for (int s = 24; s < NSOUNDS; ++s) EXPECT_EQ(lpSoundEffects[s], nullptr) << s;
}

TEST_F(Sound, StartUpFailuresNameTheirStep) {
  std::filesystem::remove("kreel.slb");
  EXPECT_EQ(initsound(0), 0);  // no library in the folder
  EXPECT_EQ(ktest::onebox(), "Kreelor|Error Reading Sounds\n\nThis Program Requires DirectX 7 Or Higher|stop");
  ktest::writetemp("sound/kreel.slb", library(sizes(100)));
  struct {
    uint32_t call;
    const char* text;
  } cases[] = {{DSC_CREATE, "Error Initializing Direct Sound"},
               {DSC_COOPERATIVE, "Error Setting Direct Sound Cooperative Level"},
               {DSC_PRIMARY, "Error Creating Primary Sound Buffer"},
               {DSC_PLAYPRIMARY, "Error Playing Primary Sound Buffer"},
               {DSC_BUFFER, "Error Creating Sound Buffer"},
               {DSC_FILL, "Error Filling Sound Buffer"}};
  for (auto& c : cases) {
    releasesound();
    ktest::resetboxes();
    fatalerror = 0;
    dsfailmask = c.call;
    EXPECT_EQ(initsound(0), 0) << c.text;
    EXPECT_EQ(ktest::onebox(), std::string("Kreelor|") + c.text + "\n\nThis Program Requires DirectX 7 Or Higher|stop");
  }
}

// A type-1 sound listed before effects keeps its slot empty, and playing copies
// start after the last ready-made buffer instead of overwriting it.
TEST_F(Sound, EarlyTypeOneSoundDoesNotLetCopiesOverwriteBuffers) {
  std::vector<kreelorart::SoundEntry> e;
  for (uint32_t t : {0u, 1u, 0u}) e.push_back({t, kreelorart::encode_wav(22050, 1, 8, std::vector<uint8_t>(500, 140))});
  start(kreelorart::encode_slb(e));
  EXPECT_EQ(lpSoundEffects[1], nullptr);
  EXPECT_EQ(startbuffer, 3);
  dsbuffer_t* two = lpSoundEffects[2];
  ASSERT_EQ(addsound(0, 0, 22050, 255), 1);
  EXPECT_EQ(lpSoundEffects[2], two);
  EXPECT_EQ(addsound(1, 0, 22050, 255), 0);  // no ready-made buffer
}

TEST_F(Sound, EffectsPlayAtTheirFrequencyAndLoudness) {
  start(library(sizes(3000)));
  effectsvolume = 192;
  ASSERT_EQ(addsound(4, 0, 11050, 240), 1);
  const int slot = nobuffers - 1;
  EXPECT_EQ(slot, startbuffer);
  EXPECT_EQ(platform::mixer().frequency(lpSoundEffects[slot]->voice), 11050);
  EXPECT_EQ(volumeof(slot), soundloudness(240, 192));
  EXPECT_TRUE(platform::mixer().playing(lpSoundEffects[slot]->voice));
  EXPECT_EQ(addsound(24, 0, 22050, 255), 0);   // a music segment has no buffer
  EXPECT_EQ(addsound(slot, 0, 22050, 255), 0);  // a playing slot is not a sound
  EXPECT_EQ(addsound(-1, 0, 22050, 255), 0);
}

TEST_F(Sound, The257thSoundIsNotStarted) {
  start(library(sizes(3000)));
  int started = 0;
  for (int i = 0; i < 300; ++i) started += addsound(i % 24, SOUNDLOOP, 22050, 255);
  EXPECT_EQ(started, MAXBUFFERS - startbuffer);
  EXPECT_EQ(nobuffers, MAXBUFFERS);
  EXPECT_EQ(addsound(0, 0, 22050, 255), 0);
  EXPECT_EQ(addstreaming(31, SOUNDMUSIC, 22050, 255), 0);
  checksounds();  // nothing stopped: every slot stays
  EXPECT_EQ(nobuffers, MAXBUFFERS);
}

TEST_F(Sound, QuietCopiesGoAtOnceLouderOnesWhenTheyStop) {
  start(library(sizes(3000)));
  ASSERT_EQ(addsound(1, 0, 22050, 128), 1);
  ASSERT_EQ(addsound(2, 0, 22050, 129), 1);
  ASSERT_EQ(addsound(3, SOUNDLOOP, 22050, 255), 1);
  checksounds();
  ASSERT_EQ(nobuffers, startbuffer + 2);  // the volume-128 copy went, however long it was
  EXPECT_EQ(buffersound[startbuffer], 3);  // the last slot moved into the hole
  EXPECT_EQ(buffersound[startbuffer + 1], 2);
  EXPECT_EQ(timerflag, 0);
  play(2205 + 10);  // the one-shot ends, the loop goes on
  checksounds();
  ASSERT_EQ(nobuffers, startbuffer + 1);
  EXPECT_EQ(buffersound[startbuffer], 3);
}

TEST_F(Sound, LostBufferIsRestoredAndRefilledWhenStarted) {
  start(library(sizes(3000)));
  losesoundbuffers();
  ASSERT_EQ(addsound(5, 0, 22050, 255), 1);
  EXPECT_FALSE(lpSoundEffects[5]->lost);
  EXPECT_TRUE(platform::mixer().playing(lpSoundEffects[nobuffers - 1]->voice));
}

TEST_F(Sound, FadeAndPitchSlideRunOnTheTimer) {
  start(library(sizes(30000)));
  startmusic();
  ASSERT_EQ(addsound(0, SOUNDLOOP, 22050, 255), 1);
  const int music = startbuffer, effect = startbuffer + 1;
  setmusicmod(-256);
  fademusic();
  EXPECT_EQ(bufferflags[effect] & (SOUNDFADE | SOUNDSLIDE), 0);
  for (int t = 0; t < 10; ++t) updatesounds();
  EXPECT_EQ(platform::mixer().frequency(lpSoundEffects[music]->voice), 22050 - 2560);
  EXPECT_EQ(buffervolume[music], 245);
  EXPECT_EQ(volumeof(music), soundloudness(245, musicvolume));
  for (int t = 0; t < 116; ++t) updatesounds();
  checksounds();
  EXPECT_EQ(nobuffers, startbuffer + 2);  // at 129 it still plays
  updatesounds();
  EXPECT_EQ(buffervolume[music], 128);
  EXPECT_EQ(platform::mixer().frequency(lpSoundEffects[music]->voice), 100);  // slid to the floor
  checksounds();
  ASSERT_EQ(nobuffers, startbuffer + 1);
  EXPECT_EQ(buffersound[startbuffer], 0);  // the effect is left
  EXPECT_EQ(buffervolume[startbuffer], 255);
}

TEST_F(Sound, MusicLevelZeroSilencesMusicButNotEffects) {
  start(library(sizes(30000)));
  startmusic();
  ASSERT_EQ(addsound(0, 0, 22050, 255), 1);
  musicvolume = 0;
  setmusicvolume();
  EXPECT_EQ(volumeof(startbuffer), -10000);
  EXPECT_EQ(volumeof(startbuffer + 1), -40);
  musicvolume = 200;
  setmusicvolume();
  EXPECT_EQ(volumeof(startbuffer), soundloudness(255, 200));
}

TEST_F(Sound, MusicStartsWithTheIntroThenSequenceTwo) {
  // Segments of 5000 bytes: the intro and then several segments chosen by
  // sequence 2 follow one another inside the first 44100-byte fill.
  start(library(sizes(5000)));
  startmusic();
  const int s = startbuffer;
  ASSERT_EQ(nobuffers, s + 1);
  EXPECT_EQ(bufferflags[s], SOUNDMUSIC | SOUNDSTREAM | SOUNDLOOP);
  EXPECT_EQ(platform::mixer().frequency(lpSoundEffects[s]->voice), 22050);
  const std::vector<uint8_t> b = streambytes(s);
  EXPECT_EQ(b[0], segbyte(7));
  EXPECT_EQ(b[4999], segbyte(7));
  // Sequence 2 mixes 8 and 6 from 5000 on, over segment 10: 110 + 108 - 128 + 106 - 128.
  EXPECT_EQ(b[5000], 110 + 108 + 106 - 256);
  EXPECT_EQ(b[9999], 110 + 108 + 106 - 256);
  EXPECT_EQ(b[10000], segbyte(10));
  EXPECT_EQ(b[39999], segbyte(10));  // seven grooves, then the turnaround
  EXPECT_EQ(b[40000], segbyte(4));
  EXPECT_EQ(b[44099], segbyte(4));
  EXPECT_EQ(trigposition, 5000);
  EXPECT_EQ(nomixers, 2);
  checksounds();  // both mixers used up
  EXPECT_EQ(nomixers, 0);
}

TEST_F(Sound, ShortSegmentIsFollowedWithinTheSameRefill) {
  std::vector<int> sz = sizes(50000);
  sz[10] = 6000;  // the groove is shorter than half the buffer
  sz[8] = sz[6] = 10;
  start(library(sz));
  startmusic();
  const int s = startbuffer;
  play(22100);
  checksounds();  // crossed the middle: the first half is refilled
  const std::vector<uint8_t> b = streambytes(s);
  // The intro ran to 50000, i.e. 5900 bytes into this refill; then one groove
  // of 6000 bytes and the next within the same 22050 bytes.
  EXPECT_EQ(b[0], segbyte(7));
  EXPECT_EQ(b[5899], segbyte(7));
  EXPECT_EQ(b[5900 + 10], segbyte(10));
  EXPECT_EQ(b[11899], segbyte(10));
  EXPECT_EQ(b[11900], segbyte(10));
  EXPECT_EQ(b[17900], segbyte(10));
  EXPECT_EQ(b[22049], segbyte(10));
  EXPECT_EQ(bufferoffset[s], (uint32_t)(22050 - 17900));
}

TEST_F(Sound, MusicFlagFiresWhenPlaybackPassesTheTrigger) {
  std::vector<int> sz = sizes(40000);
  sz[7] = 30000;
  start(library(sz));
  startmusic();
  ASSERT_EQ(trigposition, 30000);
  play(22100);
  checksounds();
  EXPECT_EQ(musicflag, 0);
  play(7000);  // 29100
  checksounds();
  EXPECT_EQ(musicflag, 0);
  play(1000);  // 30100
  checksounds();
  EXPECT_EQ(musicflag, 1);
  EXPECT_EQ(trigposition, -1);
}

TEST_F(Sound, TriggerJustAfterTheWrapIsNotMissed) {
  start(library(sizes(60000)));
  startmusic();
  const int s = startbuffer;
  trigposition = 100;
  bufferposition[s] = 44000;
  play(300);  // the stream is at 300 now: wrapped past the end and past the trigger
  checksounds();
  EXPECT_EQ(musicflag, 1);
}

TEST_F(Sound, MixedWaveNearTheEndOfABlockContinuesInTheNext) {
  std::vector<int> sz = sizes(60000);
  sz[7] = 200000;
  start(library(sz));
  startmusic();
  const int s = startbuffer;
  trigposition = 7;  // pending: the new mixer leaves it alone
  addmixsound(s, 22000, 32);  // sound 32 is 60000 bytes of 108
  fillbuffer(s, 0, 22050);
  EXPECT_EQ(mixoffset[0], 50);
  EXPECT_EQ(mixposition[0], 0);
  EXPECT_EQ(trigposition, 7);
  fillbuffer(s, 22050, 22050);
  const std::vector<uint8_t> b = streambytes(s);
  EXPECT_EQ(b[21999], segbyte(7));
  EXPECT_EQ(b[22000], segbyte(7) + 108 - 128);
  EXPECT_EQ(b[22050], segbyte(7) + 108 - 128);
  EXPECT_EQ(mixoffset[0], 50 + 22050);
}

TEST_F(Sound, MixingClampsToEightBits) {
  std::vector<kreelorart::SoundEntry> e;
  e.push_back({0, kreelorart::encode_wav(22050, 1, 8, std::vector<uint8_t>(100, 128))});
  for (int x = 1; x < NSOUNDS; ++x) {
    std::vector<uint8_t> w(60000, x == 31 ? 250 : x == 32 ? 240 : x >= 29 && x <= 33 ? 5 : 128);
    e.push_back({x >= 24 ? 1u : 0u, kreelorart::encode_wav(22050, 1, 8, w)});
  }
  start(kreelorart::encode_slb(e));
  startmusic();
  const int s = startbuffer;
  addmixsound(s, 0, 32);
  fillbuffer(s, 0, 10);
  for (int layer : {33, 30, 29}) addmixsound(s, 0, layer);
  fillbuffer(s, 10, 10);
  const std::vector<uint8_t> b = streambytes(s);
  EXPECT_EQ(b[0], 255);  // 250 + 240 - 128, clamped
  EXPECT_EQ(b[10], 0);   // 255, then + 5 - 128 three times: 132, 9, clamped at 0
}

// Each code of the byte code, from a hand-made program.
TEST_F(Sound, SequenceByteCodes) {
  start(library(sizes(60000)));
  startmusic();
  const int s = startbuffer;
  struct Case {
    std::vector<uint8_t> code;
    int segment;   // buffersound after the call, -1: unchanged
    int mixers;    // mixers added
    int streams;   // streams added
    int next;      // offset of bufferpointer in code after the call, -1 elsewhere
  } cases[] = {
      {{1, 3, 0xFF}, 27, 0, 0, 2},
      {{5, 6, 5, 8, 1, 0, 0xFF}, 24, 2, 0, 6},
      {{0, 9, 1, 2, 0xFF}, 26, 0, 1, 4},
      {{7, 1, 2}, -1, 0, 0, 0},             // unknown code: nothing chosen
      {{2, 7, 0xFF}, 24, 0, 0, -1},         // sequence 7 starts with 1 0
      {{2, 9, 1, 1}, -1, 0, 0, 0},          // no sequence 9: stops
      {{3}, -1, 0, 0, -1},                  // restart of a sequence that only restarts
  };
  for (auto& c : cases) {
    const int before = buffersound[s], mixers = nomixers, streams = nobuffers;
    bufferpointer[s] = bufferstarter[s] = c.code.data();
    sequence(s, 123);
    EXPECT_EQ(buffersound[s], c.segment < 0 ? before : c.segment) << (int)c.code[0];
    EXPECT_EQ(nomixers - mixers, c.mixers) << (int)c.code[0];
    EXPECT_EQ(nobuffers - streams, c.streams) << (int)c.code[0];
    if (c.next >= 0) {
      EXPECT_EQ(bufferpointer[s], c.code.data() + c.next) << (int)c.code[0];
    }
    if (c.mixers) {
      EXPECT_EQ(mixposition[nomixers - 1], 123);
    }
  }
  // Code 4 picks sequence 2 + (rand() * 7 >> 15) from the game's generator.
  const uint8_t four[] = {4};
  kreelor::srand(99);
  uint32_t keep = randstate;
  const int pick = 2 + ((kreelor::rand() * 7) >> 15);
  randstate = keep;
  bufferpointer[s] = four;
  sequence(s, 0);
  EXPECT_EQ(bufferstarter[s], sequences[pick]);
  // Sequence 1 continues with sequence 2: mix 8, mix 6, segment 10.
  const int mixers = nomixers;
  bufferpointer[s] = sequences[1];
  sequence(s, 0);
  EXPECT_EQ(buffersound[s], 34);
  EXPECT_EQ(nomixers - mixers, 2);
  EXPECT_EQ(bufferstarter[s], sequences[2]);
}

TEST_F(Sound, DeletingASlotMovesTheLastWithItsMixers) {
  start(library(sizes(60000)));
  ASSERT_EQ(addsound(0, SOUNDLOOP, 22050, 255), 1);
  startmusic();
  const int effect = startbuffer, music = startbuffer + 1;
  addmixsound(music, 0, 30);
  addmixsound(effect, 0, 30);
  deletebuffer(effect);
  EXPECT_EQ(nobuffers, startbuffer + 1);
  EXPECT_EQ(bufferflags[effect] & SOUNDSTREAM, SOUNDSTREAM);
  EXPECT_EQ(mixbuffer[0], effect);  // followed the stream into its new slot
  EXPECT_EQ(mixbuffer[1], -1);      // the deleted slot's mixer is finished
  checksounds();
  EXPECT_EQ(nomixers, 1);
}

// The shipped library: effects 0..23 with their own buffers, music 24..34 as
// 8-bit mono 22050 Hz whole bars (a beat is 9000 bytes), nothing silent.
TEST_F(Sound, GeneratedLibraryHasEveryEffectAndWholeBarsOfMusic) {
  ASSERT_EQ(loadsounds(KREELOR_DATA "/kreel.slb"), 1);
  for (int n = 0; n < NSOUNDS; ++n) {
    int32_t type = -1;
    const uint8_t *fmt = nullptr, *data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(getwave(n, &type, &fmt, &data, &size), 1) << n;
    platform::WaveFormat wf;
    ASSERT_TRUE(waveformat(fmt, wf)) << n;
    EXPECT_EQ(wf.rate, 22050) << n;
    EXPECT_EQ(wf.channels, 1) << n;
    EXPECT_EQ(type, n >= 24 ? 1 : 0) << n;
    int peak = 0;
    if (n >= 24) {
      EXPECT_EQ(wf.bits, 8) << n;
      EXPECT_EQ(size % 9000, 0u) << n;
      for (uint32_t i = 0; i < size; ++i) peak = std::max(peak, std::abs(data[i] - 128));
      EXPECT_GT(peak, 20) << n;
    } else {
      EXPECT_EQ(wf.bits, 16) << n;
      for (uint32_t i = 0; i + 1 < size; i += 2) peak = std::max(peak, std::abs((int)(int16_t)(data[i] | data[i + 1] << 8)));
      EXPECT_GT(peak, 8000) << n;
    }
  }
  int32_t type = 0;
  EXPECT_EQ(getwave(NSOUNDS, &type, nullptr, nullptr, nullptr), 0);
  freesounds();
}

// Forty seconds of the real tune: the segments change and the trigger fires
// more than once, on the beat (the mixed stinger starts a phrase).
TEST_F(Sound, GeneratedMusicChangesSegmentsAndFiresTheTrigger) {
  std::vector<uint8_t> lib;
  ASSERT_TRUE(platform::read_file(KREELOR_DATA "/kreel.slb", lib));
  start(lib);
  kreelor::srand(7);
  startmusic();
  const int s = startbuffer;
  std::vector<int> seen;
  int flags = 0;
  for (int frame = 0; frame < 40 * 50; ++frame) {
    play(441);  // 20 ms
    checksounds();
    if (std::find(seen.begin(), seen.end(), buffersound[s]) == seen.end()) seen.push_back(buffersound[s]);
    if (musicflag) {
      ++flags;
      musicflag = 0;
    }
  }
  EXPECT_GE(seen.size(), 4u);
  EXPECT_GE(flags, 2);
  for (int x : seen) EXPECT_TRUE(x >= 24 && x <= 34) << x;
}
