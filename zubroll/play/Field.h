// The play field's common ground: the form's engine and sounds as the actors
// reach them through the named operations (Operations.h), safe references
// between actors, and the field operations the scene flow calls.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/trace.h"
#include "zubroll/shell/Operations.h"
#include "zubroll/shell/gamestate.h"
#include "zubroll/sprite/sprite.h"

namespace zubroll {

// Base of every play actor: registered while alive, so that other actors can
// hold a TRef to it without ever touching freed memory.
class TPlayActor : public TImageSprite {
 public:
  explicit TPlayActor(TSpriteEngine* engine);
  ~TPlayActor() override;
  uint64_t Serial() const { return serial_; }
  // Boss and ending classes answer true: ClearFieldActors removes them.
  virtual bool ClearedWithField() const { return false; }
  // Boss heads (GBos, BBos, QBos, EggKing) answer true while alive.
  virtual bool IsBossHead() const { return false; }
  // Sets the image by name from the form's image list.
  void UseImage(const char* name);

 private:
  uint64_t serial_;
};

// True while the actor with this address and serial has not been freed.
bool ActorAlive(const TPlayActor* a, uint64_t serial);

template <class T>
class TRef {
 public:
  TRef() = default;
  TRef(T* p) { *this = p; }  // NOLINT: implicit on purpose
  TRef& operator=(T* p) {
    ptr_ = p;
    serial_ = p ? p->Serial() : 0;
    return *this;
  }
  T* get() const { return ptr_ && ActorAlive(ptr_, serial_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Alive and not yet dead.
  T* live() const {
    T* p = get();
    return p && !p->Deaded() ? p : nullptr;
  }

 private:
  T* ptr_ = nullptr;
  uint64_t serial_ = 0;
};

// A monster of the stage (collision groups -4, -5, -6): what the ball and the
// mole need to know of it. The monster unit derives its actors from this.
class TMonsterActor : public TPlayActor {
 public:
  using TPlayActor::TPlayActor;
  virtual bool MonsterIdle() const = 0;      // may grab the mole
  virtual bool MonsterDying() const = 0;     // no "HitKaizyu" any more
  virtual void MonsterGrab() = 0;            // enters its grabbing state (10)
  virtual bool MonsterGrabbing() const = 0;  // still in that state
  virtual void MonsterRelease(int wait) = 0; // back to idle after `wait` frames
};

// The engine the actors live in (null before the form is wired).
inline TSpriteEngine* PlayEngine() { return Ops ? Ops->Engine : nullptr; }
// Plays an effect through the main form (nothing before it is wired).
inline void PlaySound(const std::string& name, int x, bool wait = false) {
  if (Ops) Ops->PlaySound(name, x, wait);
}

// The sine and cosine tables (values x 1000) of the form's LTable; degrees
// outside 0..360 are taken modulo 360.
int SinOf(int degrees);
int CosOf(int degrees);

// Integer division truncating toward zero of a 64-bit fixed-point value.
inline int UnitsToPixels(int64_t units) { return int(units / 4096); }

// The sprite as a T, or nullptr. A dynamic_cast that fails walks the class tree
// comparing type names; scans of the whole engine do that for every actor many
// times a frame. The answer depends only on the sprite's dynamic type, so it is
// asked once per type and kept under the type's identity (a small direct-mapped
// table per T; a slot taken by another type is asked again).
template <class T>
T* ActorAs(TSprite* s) {
  if (!s) return nullptr;
  struct Slot {
    const std::type_info* type = nullptr;
    bool is = false;
    std::ptrdiff_t offset = 0;  // from the sprite to its T part
  };
  static Slot slots[64];
  const std::type_info* type = &typeid(*s);
  Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
  if (slot.type != type) {
    T* t = dynamic_cast<T*>(s);
    slot.type = type;
    slot.is = t != nullptr;
    slot.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(s) : 0;
  }
  return slot.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(s) + slot.offset) : nullptr;
}

// Every top-level actor of class T, in engine order.
template <class T, class F>
void ForEachActor(F&& f) {
  TSpriteEngine* e = PlayEngine();
  if (!e) return;
  for (int i = 0; i < e->Count(); ++i)
    if (T* a = ActorAs<T>(e->Items(i)))
      if (!a->Deaded()) f(a);
}

// The play states of the scene step: 3 (the stage rules: cleared when no egg
// hit is left, a miss when no ball, chick or blast is left), 5 (stage change),
// 40 and 41 (game over). Other states are left alone.
void PlayStateStep();
// Signboards folded, coin rain, chick chain, chick and blast counters cleared.
void ResetStagePlay();
// Clears the field and lays out `stage` of the current set with its tally.
void BuildStageField(int stage);

// The play values of the --trace line: ChickChain, RouletteSlot, RouletteTimer,
// ExtraLetters, ChickLampCount, Speed and Heading of the first ball (0 without one),
// MonsterState of the stage's monster (-1 without one) and BossHP, the hit points
// of the first boss head that has some (0 without one).
void AddPlayTraceFields(platform::TraceLine& t);

// The field operations the scene flow and the editor call.
void LayOutStage(TStageSet& set, int stage);
// The actor of one cell, as LayOutStage creates it (the editor places eggs one by one).
void LayOutStageCell(TStageSet& set, int stage, int r, int c);
void ClearFieldActors();
void StageClearBonus();
void BurstAllEggs();

}  // namespace zubroll
