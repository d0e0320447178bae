/*
 * Turns handle calls into changes on pooled slots. Each call first resolves the handle through its
 * system index and generation, then its slot index and generation, so a stale handle becomes a
 * null slot and the call does nothing or returns a neutral value. Setters go through SettableSlot,
 * while playback control also demands that the tween has no parent. The sequence builders funnel
 * tweens through Place into TweenSystem::Adopt, which moves a tween off its run list and onto a
 * timeline sorted by time. The builders share two values: the sequence's duration, where Append
 * goes, and end[0] of its cold part, where Join goes.
 */
#include "engine/tween/tween_handle.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/tween/detail/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace engine {

using detail::kNoSlot;
using detail::TweenCold;
using detail::TweenSlot;
using detail::ValueKind;

namespace detail {
TweenSystem* ResolveTweenSystem(uint16_t slot, uint16_t generation);
}

// Generation 0 marks a default-built handle, whose system fields are zero too, so it is turned
// away before any lookup.
TweenSystem* TweenHandle::System() const {
  return _generation == 0 ? nullptr : detail::ResolveTweenSystem(_system, _systemGeneration);
}

TweenSlot* TweenHandle::Slot() const {
  TweenSystem* system = System();
  return system ? system->Resolve(_index, _generation) : nullptr;
}

// Precondition: slot came from this handle's Slot() just now, because System() is dereferenced
// unchecked.
bool TweenHandle::IsTopLevel(const TweenSlot& slot) const {
  return System()->Cold(slot).parent == kNoSlot;
}

// A top-level tween stays settable even while it runs; only a child is locked, and only from the
// moment its parent has started.
TweenSlot* TweenHandle::SettableSlot() const {
  TweenSlot* slot = Slot();
  if (!slot) return nullptr;
  const uint32_t parent = System()->Cold(*slot).parent;
  if (parent != kNoSlot && System()->At(parent).started) return nullptr;
  return slot;
}

bool TweenHandle::IsActive() const {
  return Slot() != nullptr;
}

bool TweenHandle::IsPlaying() const {
  const TweenSlot* slot = Slot();
  return slot && !slot->paused && !slot->complete;
}

bool TweenHandle::IsComplete() const {
  const TweenSlot* slot = Slot();
  return slot && slot->complete;
}

// With complete set, the jump to the end passes false for withCallbacks and comes before the kill,
// as it needs a live slot. Both steps sit between Enter and Leave, and the slot pointer is not
// used after them.
void TweenHandle::Kill(bool complete) const {
  TweenSlot* slot = Slot();
  if (!slot || !IsTopLevel(*slot)) return;  // a sequence's children go with the sequence
  TweenSystem& system = *System();
  system.Enter();
  if (complete) system.Complete(_index, false);
  system.Kill(_index);
  system.Leave();
}

void TweenHandle::Complete(bool withCallbacks) const {
  TweenSlot* slot = Slot();
  if (!slot || !IsTopLevel(*slot)) return;
  System()->Complete(_index, withCallbacks);
}

void TweenHandle::Pause() const {
  if (TweenSlot* slot = Slot(); slot && IsTopLevel(*slot)) slot->paused = true;
}

void TweenHandle::Play() const {
  if (TweenSlot* slot = Slot(); slot && IsTopLevel(*slot)) slot->paused = false;
}

// The delay is never included. A 2 second cycle with 3 loops gives 6; TotalDuration counts an
// endless tween as one cycle, so that case is answered with -1 first.
float TweenHandle::Duration(bool includeLoops) const {
  const TweenSlot* slot = Slot();
  if (!slot) return 0.0f;
  if (!includeLoops) return slot->duration;
  return slot->Infinite() ? -1.0f : static_cast<float>(slot->TotalDuration());
}

int TweenHandle::CompletedLoops() const {
  const TweenSlot* slot = Slot();
  return slot ? slot->completedLoops : 0;
}

void TweenHandle::ApplyEase(Ease ease, float overshootOrAmplitude, float period) const {
  if (TweenSlot* slot = SettableSlot()) {
    slot->ease = ease;
    TweenCold& cold = System()->Cold(*slot);
    cold.overshoot = overshootOrAmplitude;
    cold.period = period;
  }
}

void TweenHandle::ApplyLoops(int loops, LoopType type) const {
  TweenSlot* slot = SettableSlot();
  if (!slot) return;
  if (!IsTopLevel(*slot)) {
    // Its place on the timeline was fixed when it was added.
    Log::Error("Set a tween's loops before adding it to a sequence");
    return;
  }
  // Any negative count is stored as -1, the value Infinite() tests for, and 0 is raised to 1: -5
  // becomes -1, 0 becomes 1.
  slot->loops = loops < 0 ? -1 : std::max(loops, 1);
  slot->loopType = type;
}

// The delay is kept as a negative position, so 0.5 seconds is stored as -0.5 and DelayLeft() gives
// 0.5 back. Calling again replaces the earlier delay. Started tweens and children are skipped
// silently.
void TweenHandle::ApplyDelay(float seconds) const {
  TweenSlot* slot = SettableSlot();
  if (slot && !slot->started && IsTopLevel(*slot)) slot->position = -std::max(seconds, 0.0f);
}

void TweenHandle::ApplyUpdate(UpdateKind kind, bool ignoreTimeScale) const {
  if (TweenSlot* slot = SettableSlot()) {
    slot->ignoreTimeScale = ignoreTimeScale;
    // A child left its run list in Adopt, so its kind is only recorded; a top-level tween goes
    // through the system.
    if (IsTopLevel(*slot)) {
      System()->ChangeUpdateKind(_index, kind);
    } else {
      System()->Cold(*slot).updateKind = kind;
    }
  }
}

void TweenHandle::ApplyAutoKill(bool autoKill) const {
  if (TweenSlot* slot = SettableSlot()) slot->autoKill = autoKill;
}

// Only the id is stored, so the slot holds no reference to the target.
void TweenHandle::ApplyTarget(Ref<Object> target) const {
  if (TweenSlot* slot = SettableSlot()) slot->target = target.Id();
}

void TweenHandle::ApplyRelative(bool relative) const {
  if (TweenSlot* slot = SettableSlot(); slot && !slot->started) slot->relative = relative;
}

void TweenHandle::ApplySnapping(bool snapping) const {
  if (TweenSlot* slot = SettableSlot()) slot->snapping = snapping;
}

// which indexes both tables below, so their order must match each other and the numbers 0 to 4
// passed by TweenSettings. It is not range checked. An empty callback clears the bit as well as
// the function, keeping the two in step.
void TweenHandle::ApplyCallback(int which, std::function<void()> callback) const {
  TweenSlot* slot = SettableSlot();
  if (!slot) return;
  static constexpr uint8_t kBits[] = {detail::kOnStart, detail::kOnUpdate, detail::kOnStepComplete,
                                      detail::kOnComplete, detail::kOnKill};
  TweenCold& cold = System()->Cold(*slot);
  std::function<void()>* members[] = {&cold.onStart, &cold.onUpdate, &cold.onStepComplete,
                                      &cold.onComplete, &cold.onKill};
  uint8_t bit = kBits[which];
  if (callback) {
    slot->callbacks |= bit;
  } else {
    slot->callbacks &= static_cast<uint8_t>(~bit);
  }
  *members[which] = std::move(callback);
}

// ---------------------------------------------------------------- sequences

namespace {

// The sequence if it may still be built, else nullptr with an error naming the mistake.
TweenSlot* Buildable(TweenSlot* slot) {
  if (!slot) return nullptr;
  if (slot->kind != ValueKind::Sequence) {
    Log::Error("Only a sequence takes appended tweens");
    return nullptr;
  }
  if (slot->started) {
    Log::Error("A sequence cannot be added to after its first update");
    return nullptr;
  }
  return slot;
}

}  // namespace

void TweenSequence::Place(float time, const TweenHandle& tween) {
  TweenSlot* slot = Buildable(Slot());
  if (!slot) return;
  TweenSlot* child = tween.Slot();
  // Slot indices mean something only within one system, so both handles must name the same one
  // before the index is passed on.
  if (!child || tween._system != _system || tween._systemGeneration != _systemGeneration) {
    Log::Error("A sequence was given a tween that is not active in its world");
    return;
  }
  if (tween._index == _index || !tween.IsTopLevel(*child) || child->started) {
    Log::Error("A sequence takes only fresh tweens that belong to no other sequence");
    return;
  }
  System()->Adopt(_index, tween._index, time);
}

// Appending A (1 s) and then B (2 s) to an empty sequence puts B at 1 and makes the duration 3.
// Joining C next puts it at 1, beside B.
TweenSequence& TweenSequence::Append(const TweenHandle& tween) {
  if (TweenSlot* slot = Slot()) Place(slot->duration, tween);
  return *this;
}

TweenSequence& TweenSequence::Join(const TweenHandle& tween) {
  if (TweenSlot* slot = Slot()) Place(System()->Cold(*slot).end[0], tween);
  return *this;
}

TweenSequence& TweenSequence::Insert(float time, const TweenHandle& tween) {
  Place(std::max(time, 0.0f), tween);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (TweenSlot* slot = Buildable(Slot())) {
    // Set before the duration grows, so a following Join lands at the start of the interval.
    System()->Cold(*slot).end[0] = slot->duration;
    slot->duration += std::max(seconds, 0.0f);
  }
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
  if (TweenSlot* slot = Slot()) InsertCallback(slot->duration, std::move(callback));
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float time, std::function<void()> callback) {
  TweenSlot* slot = Buildable(Slot());
  if (!slot) return *this;
  time = std::max(time, 0.0f);
  auto& items = System()->ExtraOf(*slot).items;
  // upper_bound finds the place after items of equal time, so callbacks and tweens sharing a time
  // keep the order they were added in.
  auto at =
      std::upper_bound(items.begin(), items.end(), time,
                       [](float t, const detail::SequenceItem& item) { return t < item.time; });
  // The new item's child stays kNoSlot, which marks it as a callback.
  detail::SequenceItem& item = *items.insert(at, detail::SequenceItem{});
  item.time = time;
  item.callback = std::move(callback);
  System()->Cold(*slot).end[0] = time;
  slot->duration = std::max(slot->duration, time);
  return *this;
}

// Place has already checked that the child is fresh, parentless and not the sequence itself. A
// child with delay 0.5, duration 1 and 2 loops placed at 2 starts at 2.5 and stretches the
// sequence to at least 4.5.
void TweenSystem::Adopt(uint32_t sequence, uint32_t child, float time) {
  TweenSlot& owner = At(sequence);
  TweenSlot& slot = At(child);
  RemoveFromRunList(slot);
  ColdAt(child).parent = sequence;
  if (slot.Infinite()) slot.loops = 1;                     // an endless child plays one cycle
  // Must be read before position is zeroed, since the delay lives in the negative position.
  float at = time + static_cast<float>(slot.DelayLeft());  // its own delay becomes an offset
  slot.position = 0.0;
  auto& items = ExtraOf(owner).items;
  auto position =
      std::upper_bound(items.begin(), items.end(), at,
                       [](float t, const detail::SequenceItem& item) { return t < item.time; });
  detail::SequenceItem& item = *items.insert(position, detail::SequenceItem{});
  item.time = at;
  item.child = child;
  // Includes the child's delay, so a later Join lines up with its actual start.
  ColdAt(sequence).end[0] = at;
  owner.duration = std::max(owner.duration, at + static_cast<float>(slot.TotalDuration()));
}

}  // namespace engine
