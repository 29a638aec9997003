/*
 * Plays named waves through a platform mixer. Each item keeps its own wave data and a list of
 * mixer voices, ordered from the oldest play to the newest. Volume, pan and frequency are stored
 * in the item and applied to every voice when set and again on each play. release destroys every
 * voice and is called when the wave changes and on destruction. TDXWaveList owns its items and
 * gives each one the mixer it holds at Add time.
 */
#include "zubroll/sprite/dxsound.h"

#include <algorithm>
#include <stdexcept>

#include "platform/clock.h"
#include "zubroll/sprite/dximage.h"

namespace zubroll {

TWaveCollectionItem::~TWaveCollectionItem() { release(); }

// Voices are created only when mixer_ is set, so without a mixer the list is already empty.
void TWaveCollectionItem::release() {
  if (mixer_)
    for (platform::VoiceId v : voices_) mixer_->destroy(v);
  voices_.clear();
}

void TWaveCollectionItem::SetWave(const platform::WavData& wav) {
  release();
  wave_ = wav;
  has_wave_ = true;
}

void TWaveCollectionItem::ClearWave() {
  release();
  wave_ = platform::WavData{};
  has_wave_ = false;
}

// The stored value is clamped to the platform range and is also given to copies started later.
void TWaveCollectionItem::SetVolume(int v) {
  volume_ = std::clamp(v, platform::kVolumeMin, platform::kVolumeMax);
  if (mixer_)
    for (platform::VoiceId id : voices_) mixer_->set_volume(id, volume_);
}

void TWaveCollectionItem::SetPan(int p) {
  pan_ = std::clamp(p, platform::kPanLeft, platform::kPanRight);
  if (mixer_)
    for (platform::VoiceId id : voices_) mixer_->set_pan(id, pan_);
}

// Not clamped; the value is passed to the mixer as it stands.
void TWaveCollectionItem::SetFrequency(int hz) {
  frequency_ = hz;
  if (mixer_)
    for (platform::VoiceId id : voices_) mixer_->set_frequency(id, frequency_);
}

void TWaveCollectionItem::Play(bool Wait) {
  // Nothing plays without a mixer, without a wave, or with empty data.
  if (!mixer_ || !has_wave_ || wave_.data.empty()) return;
  platform::VoiceId v = platform::kNoVoice;
  if (Looped) {
    // A looping item is one voice, as a looping buffer is one buffer: started
    // again while it plays, it goes on where it is; a second voice would play
    // the same music over itself.
    if (!voices_.empty()) {
      // Extra voices, left from plays made before Looped was set, are destroyed. The settings are
      // applied again, and a stopped voice resumes from where Stop rewound it.
      v = voices_.front();
      for (size_t i = 1; i < voices_.size(); ++i) mixer_->destroy(voices_[i]);
      voices_.resize(1);
      mixer_->set_volume(v, volume_);
      mixer_->set_pan(v, pan_);
      mixer_->set_frequency(v, frequency_);
      if (!mixer_->playing(v)) mixer_->play(v, true);
      return;
    }
    v = mixer_->create(wave_.format, wave_.data.data(), wave_.data.size());
    if (v == platform::kNoVoice) return;
    voices_.push_back(v);
    mixer_->set_position(v, 0);
    mixer_->set_volume(v, volume_);
    mixer_->set_pan(v, pan_);
    mixer_->set_frequency(v, frequency_);
    mixer_->play(v, true);
    return;
  }
  // A copy that has finished is reused; else a new copy while below the limit;
  // else the oldest copy starts again.
  auto idle = std::find_if(voices_.begin(), voices_.end(), [&](platform::VoiceId id) { return !mixer_->playing(id); });
  // A reused idle copy is moved to the end, because it is now the newest play.
  if (idle != voices_.end()) {
    v = *idle;
    voices_.erase(idle);
  } else if (int(voices_.size()) < std::max(1, MaxPlayingCount)) {
    v = voices_.empty() ? mixer_->create(wave_.format, wave_.data.data(), wave_.data.size())
                        : mixer_->duplicate(voices_.front());
  } else {
    // At the limit with every copy busy, the oldest is stopped and restarted. With a limit of 6
    // and 6 playing, a 7th play restarts voices_[0], so the count never grows past the limit.
    v = voices_.front();
    voices_.erase(voices_.begin());
    mixer_->stop(v);
  }
  // If creation or duplication fails, the play is dropped without any error.
  if (v == platform::kNoVoice) return;
  voices_.push_back(v);  // the newest play is last
  mixer_->set_position(v, 0);
  mixer_->set_volume(v, volume_);
  mixer_->set_pan(v, pan_);
  mixer_->set_frequency(v, frequency_);
  mixer_->play(v, Looped);
  if (Wait && !Looped) {
    // The wait is frames = bytes / block_align and ms = frames * 1000 / rate, floored, with a set
    // frequency taking precedence. For example, 88200 bytes at block_align 4 and 22050 Hz give
    // 22050 frames and 1000 ms.
    const int rate = frequency_ > 0 ? frequency_ : wave_.format.rate;
    const int align = std::max(1, wave_.format.block_align());
    const uint64_t ms = uint64_t(wave_.data.size() / size_t(align)) * 1000u / uint64_t(std::max(1, rate));
    platform::delay(uint32_t(ms));
  }
}

// The copies are kept for reuse and rewound, so the next Play starts from the beginning.
void TWaveCollectionItem::Stop() {
  if (!mixer_) return;
  for (platform::VoiceId id : voices_) {
    mixer_->stop(id);
    mixer_->set_position(id, 0);
  }
}

bool TWaveCollectionItem::Playing() const { return PlayingCount() > 0; }

int TWaveCollectionItem::PlayingCount() const {
  if (!mixer_) return 0;
  int n = 0;
  for (platform::VoiceId id : voices_) n += mixer_->playing(id) ? 1 : 0;
  return n;
}

// The item keeps the list's current mixer; a later SetMixer on the list does not reach items
// already added.
TWaveCollectionItem& TDXWaveList::Add(const std::string& name) {
  items_.push_back(std::make_unique<TWaveCollectionItem>(mixer_, name));
  return *items_.back();
}

TWaveCollectionItem* TDXWaveList::FindOrNull(const std::string& name) {
  for (auto& it : items_)
    if (SameTextNoCase(it->Name, name)) return it.get();
  return nullptr;
}

TWaveCollectionItem* TDXWaveList::Find(const std::string& name) {
  if (TWaveCollectionItem* it = FindOrNull(name)) return it;
  throw std::runtime_error("Wave '" + name + "' not found");
}

// Destroying the item releases its voices through the destructor; a pointer that is not in the
// list changes nothing.
void TDXWaveList::Remove(TWaveCollectionItem* item) {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [&](auto& p) { return p.get() == item; }),
               items_.end());
}

}  // namespace zubroll
