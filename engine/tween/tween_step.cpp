// Moving tweens and sequences through time: cycles, callbacks and the timeline.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/log.h"
#include "engine/tween/detail/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace engine {

using detail::kNoSlot;
using detail::kTimeEpsilon;
using detail::TweenCold;
using detail::TweenSlot;
using detail::ValueKind;

// The hot path: every running top-level tween, once per pass.
[[gnu::always_inline]] inline void TweenSystem::StepTween(uint32_t index, TweenSlot& slot,
                                                          float delta, bool full) {
  int crossed = 0;
  bool nowComplete = false;
  // A zero-length tween has no cycle to measure, so one step crosses all its remaining loops and
  // completes it. An infinite one crosses a single loop per step and never completes.
  if (slot.duration <= 0.0f) {
    crossed = slot.Infinite() ? 1 : slot.loops - slot.completedLoops;
    nowComplete = !slot.Infinite();
  } else {
    double position = slot.position + delta;
    if (position + kTimeEpsilon >= slot.duration) {
      // One large delta can cross several cycles. With duration 0.5, position 0.4 and delta 0.7
      // the new position is 1.1, so two cycles are crossed and 0.1 carries into the third.
      // kTimeEpsilon makes a position a rounding error short of the end count as having reached
      // it.
      auto cycles = static_cast<int64_t>(std::floor((position + kTimeEpsilon) / slot.duration));
      int64_t left = slot.Infinite() ? INT64_MAX : slot.loops - slot.completedLoops;
      if (cycles >= left) {
        crossed = static_cast<int>(left);
        nowComplete = true;
      } else {
        crossed = static_cast<int>(cycles);
        slot.completedLoops += crossed;
        position = std::max(position - static_cast<double>(cycles) * slot.duration, 0.0);
      }
    }
    slot.position = position;
  }
  // Completion pins the position to the end of the last cycle, so Apply writes the exact final
  // value and time beyond the end is dropped.
  if (nowComplete) {
    slot.completedLoops = slot.loops;
    slot.position = slot.duration;
    slot.complete = true;
  }
  Apply(slot);
  if (slot.callbacks != 0 || nowComplete) FinishStep(index, crossed, nowComplete, full);
}

// A value's float tween in the middle of a cycle with no callbacks: the commonest update, done
// from the hot part alone with the checks of UpdateTop and StepTween that can fire here. False
// (and nothing changed) when the general path must take it: a cycle ends, a flag or the target
// asks for more.
[[gnu::always_inline]] inline bool TweenSystem::StepPlainFloat(TweenSlot& slot, float delta) {
  // Only float tweens of a value have a setter here.
  if (!slot.set || !slot.alive || !slot.started || slot.paused || slot.complete ||
      slot.callbacks != 0 || slot.duration <= 0.0f) [[unlikely]]
    return false;
  // A lost target is left to UpdateTop, which kills the tween through TargetLost.
  if (!slot.target.IsNone() && !detail::ResolveObject(slot.target)) [[unlikely]]
    return false;
  const double position = slot.position + delta;
  // Nothing has been written to the slot yet, so after false UpdateTop can apply the same delta
  // from the start without counting it twice.
  if (position + kTimeEpsilon >= slot.duration) [[unlikely]]
    return false;
  slot.position = position;
  auto coldOf = [this, &slot]() -> const TweenCold& { return Cold(slot); };
  float k = 0.0f;
  if (slot.ease == Ease::OutQuad && slot.loopType == LoopType::Restart) [[likely]] {
    // Progress() for the defaults of every tween, with the ease's switch decided here.
    k = 0.0f + detail::QuickEase(Ease::OutQuad, static_cast<float>(position), slot.duration,
                                 kDefaultOvershoot, kDefaultPeriod);
  } else {
    k = detail::Progress(slot, coldOf);
  }
  slot.set(detail::FirstValueAt(slot, coldOf, k));
  return true;
}

[[gnu::always_inline]] inline void TweenSystem::UpdateTop(uint32_t index, TweenSlot& slot,
                                                          float delta) {
  if (!slot.alive) return;
  // Paused and finished tweens go with their target too, so nothing lingers on it.
  if (!slot.target.IsNone() && TargetLost(index)) return;
  if (slot.paused || slot.complete) return;
  if (slot.kind == ValueKind::Sequence && slot.duration <= 0.0f &&
      (!Cold(slot).extra || Cold(slot).extra->items.empty())) {
    Kill(index);  // nothing was ever added
    return;
  }
  // A delay is stored as a negative position. From -0.05 with a delta of 0.2 the sum is 0.15: the
  // tween starts in this frame at position 0 and is stepped by the 0.15 left over.
  if (!slot.started && slot.position < 0.0) {  // waiting out its delay
    slot.position += delta;
    if (slot.position < -detail::kTimeEpsilon) return;
    delta = static_cast<float>(std::max(slot.position, 0.0));  // left of this frame after it
    slot.position = 0.0;
  }
  if (!slot.started && !Startup(index, true)) return;
  if (slot.kind == ValueKind::Sequence) {
    StepSequence(index, delta, true);
  } else {
    StepTween(index, slot, delta, true);
  }
  // The kill is put off until RunPass has walked the whole list. A callback may already have
  // killed the tween, hence the test of alive.
  if (slot.alive && slot.complete && slot.autoKill) _autoKills.push_back(index);
}

void TweenSystem::RunPass(UpdateKind kind, float scaledDelta, float unscaledDelta) {
  // Holding the depth above zero keeps Reclaim from running, so a slot killed by a callback is
  // neither cleared nor reused while this pass still refers to it.
  Enter();
  Distribute();
  const int k = static_cast<int>(kind);
  // Only what was listed when the pass began: tweens made now wait for the next pass.
  const size_t count = _run[k].size();
  for (size_t i = 0; i < count; ++i) {
    uint32_t index = _run[k][i];
    if (index == kNoSlot) continue;
    TweenSlot& slot = At(index);
    const float delta = slot.ignoreTimeScale ? unscaledDelta : scaledDelta;
    if (!StepPlainFloat(slot, delta)) UpdateTop(index, slot, delta);
  }
  for (size_t i = 0; i < _autoKills.size(); ++i) Kill(_autoKills[i]);
  _autoKills.clear();
  // Kills leave kNoSlot holes in the list, and this closes them while keeping the order. Each
  // runPos must be rewritten along with its entry, because RemoveFromRunList blanks the list
  // through it: in [4, none, 7], tween 7 moves from place 2 to place 1.
  if (_runDirty[k]) {
    auto& list = _run[k];
    size_t kept = 0;
    for (uint32_t index : list) {
      if (index == kNoSlot) continue;
      ColdAt(index).runPos = static_cast<uint32_t>(kept);
      list[kept++] = index;
    }
    list.resize(kept);
    _runDirty[k] = false;
  }
  Leave();
}

void TweenSystem::Step(uint32_t index, float delta, bool full) {
  TweenSlot& slot = At(index);
  if (slot.kind == ValueKind::Sequence) {
    StepSequence(index, delta, full);
  } else {
    StepTween(index, slot, delta, full);
  }
}

bool TweenSystem::Startup(uint32_t index, bool runCallback) {
  TweenSlot& slot = At(index);
  // Set before anything else, so a callback that reaches this tween again does not start it a
  // second time.
  slot.started = true;
  if (!ReadStart(slot)) {
    Kill(index);  // the target went away before the tween began
    return false;
  }
  if (runCallback) Invoke(index, detail::kOnStart);
  // The onStart callback may kill the tween, so false tells callers to stop using it.
  return slot.alive;
}

// Turns the position in the current cycle into a time on the sequence's timeline. Odd yoyo cycles
// run backwards: with duration 2, one loop done and position 0.5, the playhead is at 1.5 before
// easing.
double TweenSystem::Playhead(const TweenSlot& slot) const {
  const double d = slot.duration;
  if (d <= 0.0) return 0.0;
  // A complete slot has completedLoops equal to loops, one past the last cycle, so the last
  // cycle's direction comes from loops - 1. A two-loop yoyo therefore rests at 0, not at its far
  // end.
  int cycle = slot.complete ? std::max(slot.loops, 1) - 1 : slot.completedLoops;
  bool backward = slot.loopType == LoopType::Yoyo && (cycle & 1) != 0;
  double raw = backward ? d - slot.position : slot.position;
  if (slot.ease == Ease::Linear)
    return std::clamp(raw, 0.0, d);  // exact: child starts land on time
  const TweenCold& cold = Cold(slot);
  float eased =
      EaseValue(slot.ease, static_cast<float>(raw), slot.duration, cold.overshoot, cold.period);
  // An overshooting ease can leave the 0 to 1 range; the clamp keeps the playhead on the timeline.
  return std::clamp(d * eased, 0.0, d);
}

// Fires callbacks in a fixed order: update once, then action and step-complete for each crossed
// cycle, then complete. Any of them may kill the tween, so alive is tested before going on.
// Without full, the step-complete calls are left out, but update and complete still fire.
void TweenSystem::FinishStep(uint32_t index, int crossed, bool nowComplete, bool full) {
  TweenSlot& slot = At(index);
  if (slot.callbacks == 0 && !nowComplete) return;
  Invoke(index, detail::kOnUpdate);
  if (!slot.alive) return;
  if (full) {
    for (int i = 0; i < crossed; ++i) {
      Invoke(index, detail::kAction);
      if (!slot.alive) return;
      Invoke(index, detail::kOnStepComplete);
      if (!slot.alive) return;
    }
  } else if (nowComplete) {
    Invoke(index, detail::kAction);  // a delayed call completed by hand still acts once
    if (!slot.alive) return;
  }
  // The complete flag is read again because an earlier callback may have moved the tween back off
  // its end. completeNotified limits onComplete to one call until a rewind or a backward Seek
  // clears it.
  if (nowComplete && slot.complete && !slot.completeNotified) {
    slot.completeNotified = true;
    Invoke(index, detail::kOnComplete);
  }
}

void TweenSystem::StepSequence(uint32_t index, float delta, bool full) {
  TweenSlot& slot = At(index);
  detail::TweenExtra& timeline = *ColdAt(index).extra;
  const double d = slot.duration;
  double position = slot.position + delta;
  // Each turn plays at most one cycle, so children and callbacks see every cycle end even in a
  // long step. With duration 2, position 1.5 and delta 3, the turns stop at 2, at 2 again, and at
  // 0.5 in the third cycle, if there are loops enough.
  for (;;) {
    bool endOfCycle = position + kTimeEpsilon >= d;
    slot.position = endOfCycle ? d : position;
    // This must come before completedLoops goes up, since Playhead takes the cycle's direction
    // from that count.
    double head = Playhead(slot);
    MoveTimeline(index, timeline.playhead, head, full);
    if (!slot.alive) return;
    timeline.playhead = head;
    if (!endOfCycle) {
      FinishStep(index, 0, false, full);
      return;
    }
    if (!slot.Infinite() && slot.completedLoops + 1 >= slot.loops) {
      slot.completedLoops = slot.loops;
      slot.complete = true;
      FinishStep(index, 1, true, full);
      return;
    }
    // Cycles that end in the middle of a step report only step-complete here. onUpdate comes once,
    // from the FinishStep call that ends the step.
    if (full) {
      Invoke(index, detail::kOnStepComplete);
      if (!slot.alive) return;
    }
    ++slot.completedLoops;
    position = std::max(position - d, 0.0);
    slot.position = 0.0;
    if (slot.loopType == LoopType::Yoyo) {
      timeline.playhead = head;  // the next cycle turns round where this one ended
    } else {
      RewindChildren(index);
      // -1 lies before the whole timeline, so a callback placed at time 0 passes the strict test
      // against from and fires again in the new cycle.
      timeline.playhead = -1.0;
    }
    // Without this return an infinite sequence would never leave the loop, because each position
    // counts as the end of a zero-length cycle.
    if (d <= 0.0) {  // a zero-length timeline plays one cycle per update
      FinishStep(index, 0, false, full);
      return;
    }
  }
}

// Puts the children back at the start of their first cycle, through nested sequences too. started
// stays set, so they don't read their start values or fire onStart again, and no value is written
// until the playhead reaches them.
void TweenSystem::RewindChildren(uint32_t index) {
  TweenSlot& slot = At(index);
  bool incremental = slot.loopType == LoopType::Incremental;
  for (const detail::SequenceItem& item : ColdAt(index).extra->items) {
    if (item.child == kNoSlot) continue;
    TweenSlot& child = At(item.child);
    if (!child.alive) continue;
    // Each sequence goes by its own loop type, so a nested one inside an incremental parent shifts
    // its children only if it is incremental itself.
    if (incremental && child.started) ShiftForNextCycle(child);
    child.completedLoops = 0;
    child.position = 0.0;
    child.complete = false;
    child.completeNotified = false;
    if (child.kind == ValueKind::Sequence) {
      ColdAt(item.child).extra->playhead = -1.0;
      RewindChildren(item.child);
    }
  }
}

namespace {

// A sequence's own callback: a throw is logged, never carried out of the step.
void FireSequenceCallback(detail::SequenceItem& item, bool full) {
  if (!full || !item.callback) return;
  try {
    item.callback();
  } catch (const std::exception& error) {
    Log::Error(fmt::format("A sequence callback failed: {}", error.what()));
  } catch (...) {
    Log::Error("A sequence callback failed with an unknown exception");
  }
}

}  // namespace

void TweenSystem::MoveTimeline(uint32_t index, double from, double to, bool full) {
  if (to >= from) {
    MoveTimelineForward(index, from, to, full);
  } else {
    MoveTimelineBackward(index, from, to, full);
  }
}

void TweenSystem::MoveTimelineForward(uint32_t index, double from, double to, bool full) {
  TweenSlot& slot = At(index);
  auto& items = ColdAt(index).extra->items;
  for (size_t i = 0; i < items.size(); ++i) {
    detail::SequenceItem& item = items[i];
    if (item.child == kNoSlot) {
      // The window leaves out from and includes to. A move from 1 to 2 fires a callback at 2 but
      // not one at 1, which belonged to the move before.
      if (item.time > from + kTimeEpsilon && item.time <= to + kTimeEpsilon)
        FireSequenceCallback(item, full);
      if (!slot.alive) return;
      continue;
    }
    if (to + kTimeEpsilon < item.time) continue;  // not reached yet
    TweenSlot& child = At(item.child);
    if (!child.alive) continue;
    double local = std::max(to - item.time, 0.0);
    // A child already finished is not written again. Otherwise it would fire onUpdate on every
    // step and keep writing its end value after its time is over.
    if (child.complete && local + kTimeEpsilon >= child.TotalDuration()) continue;
    Seek(item.child, local, full);
    if (!slot.alive) return;
  }
}

void TweenSystem::MoveTimelineBackward(uint32_t index, double from, double to, bool full) {
  TweenSlot& slot = At(index);
  auto& items = ColdAt(index).extra->items;
  // Items are undone in reverse order, so when two children drive the same value, the earlier one
  // writes last and wins.
  for (size_t i = items.size(); i-- > 0;) {
    detail::SequenceItem& item = items[i];
    if (item.child == kNoSlot) {
      // The window is the mirror of the forward one: it includes to and leaves out from. A yoyo
      // that fired a callback at its end does not fire it again on turning round.
      if (item.time + kTimeEpsilon >= to && item.time + kTimeEpsilon < from)
        FireSequenceCallback(item, full);
      if (!slot.alive) return;
      continue;
    }
    if (from + kTimeEpsilon < item.time) continue;  // never reached in this cycle
    TweenSlot& child = At(item.child);
    if (!child.alive || !child.started) continue;
    Seek(item.child, std::max(to - item.time, 0.0), full);
    if (!slot.alive) return;
  }
}

// Moves a child to an absolute time counted over all its loops, forwards or backwards. It starts
// the child on first contact and may kill it if its target is gone.
void TweenSystem::Seek(uint32_t index, double time, bool full) {
  TweenSlot& slot = At(index);
  if (TargetLost(index)) return;
  if (!slot.started && !Startup(index, true)) return;
  const double total = slot.TotalDuration();
  time = std::clamp(time, 0.0, total);
  double now = slot.complete
                   ? total
                   : slot.completedLoops * static_cast<double>(slot.duration) + slot.position;
  if (slot.kind == ValueKind::Sequence) {
    if (time >= now) {
      StepSequence(index, time - now, full);
    } else {
      // Backwards (a yoyo or an overshooting ease above): set the cycle, move the playhead.
      slot.complete = false;
      slot.completeNotified = false;
      int cycle = slot.duration > 0.0f ? static_cast<int>(time / slot.duration) : 0;
      // The cap keeps the cycle within the last loop. With duration 2, three loops and time 3.5,
      // the cycle is 1 and the position 1.5.
      slot.completedLoops = std::min(cycle, std::max(slot.loops, 1) - 1);
      slot.position = time - slot.completedLoops * static_cast<double>(slot.duration);
      double head = Playhead(slot);
      detail::TweenExtra& timeline = *ColdAt(index).extra;
      MoveTimeline(index, timeline.playhead, head, full);
      if (slot.alive) timeline.playhead = head;
    }
    return;
  }
  bool nowComplete = time + kTimeEpsilon >= total;
  int doneBefore = slot.complete ? slot.loops : slot.completedLoops;
  int done = 0;
  double position = 0.0;
  if (nowComplete) {
    done = slot.loops;
    position = slot.duration;
  } else if (slot.duration > 0.0f) {
    // With duration 0.5, three loops and time 1.2, two loops are done and the position is 0.2. The
    // cap leaves the last loop to be counted by nowComplete alone.
    done = std::min(static_cast<int>((time + kTimeEpsilon) / slot.duration), slot.loops - 1);
    position = std::max(time - done * static_cast<double>(slot.duration), 0.0);
  }
  // Only forward moves report crossed cycles; going back over a cycle end fires no step-complete.
  int crossed = time >= now ? std::max(done - doneBefore, 0) : 0;
  if (time < now && slot.complete) slot.completeNotified = false;
  slot.completedLoops = done;
  slot.position = position;
  slot.complete = nowComplete;
  Apply(slot);
  FinishStep(index, crossed, nowComplete, full);
}

}  // namespace engine
