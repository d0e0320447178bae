/*
 * Keeps the pool of tweens for one world and governs how they are made, listed, completed, killed
 * and reused. Create takes a free slot and queues it in _pending; Distribute later moves top-level
 * tweens into the run list of their update kind, which RunPass walks. Kill marks a slot dead and
 * puts it in _graveyard, and Reclaim clears and frees it when _depth is back to zero. Work that
 * runs callbacks while it holds slots therefore belongs between Enter and Leave. A table shared by
 * all worlds lets handles find their system and lets KillTarget reach every one.
 */
#include "engine/tween/tween_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/tween/detail/tween_slot.h"

namespace engine {

using detail::kNoSlot;
using detail::TweenCold;
using detail::TweenSlot;
using detail::ValueKind;

// Both halves of a tween share one offset in the two arrays. Chunks are allocated singly and stay
// where they are as the pool grows, so a TweenSlot reference survives a callback that creates
// tweens.
struct TweenSystem::Chunk {
  TweenSlot slots[kChunkSize];
  TweenCold cold[kChunkSize];
};

namespace {

// Handles name their system by a slot in this table, so a handle that outlives
// its world reads as inactive instead of pointing at freed memory.
struct SystemTable {
  // Entry 0 is a placeholder that no system gets, so slot 0 in a handle resolves to null.
  std::vector<TweenSystem*> systems{nullptr};
  std::vector<uint16_t> generations{0};
  std::vector<uint16_t> free;
  TweenSystem* current = nullptr;
};

SystemTable& Table() {
  static SystemTable table;
  return table;
}

}  // namespace

namespace detail {
TweenSystem* ResolveTweenSystem(uint16_t slot, uint16_t generation) {
  SystemTable& table = Table();
  if (slot == 0 || slot >= table.systems.size() || table.generations[slot] != generation)
    return nullptr;
  return table.systems[slot];
}
}  // namespace detail

// ---------------------------------------------------------------- system

TweenSystem::TweenSystem(World& world) : WorldSystem(world) {
  SystemTable& table = Table();
  if (!table.free.empty()) {
    _registrySlot = table.free.back();
    table.free.pop_back();
  } else {
    _registrySlot = static_cast<uint16_t>(table.systems.size());
    table.systems.push_back(nullptr);
    table.generations.push_back(0);
  }
  table.systems[_registrySlot] = this;
  // The generation goes up both here and in the destructor. The first system in an entry gets 1,
  // its destruction makes it 2 and the next system gets 3, so a handle carrying 1 matches neither
  // the empty entry nor the new owner.
  _registryGeneration = ++table.generations[_registrySlot];
  table.current = this;
}

TweenSystem::~TweenSystem() {
  SystemTable& table = Table();
  table.systems[_registrySlot] = nullptr;
  ++table.generations[_registrySlot];
  table.free.push_back(_registrySlot);
  // Another world may have become current since, and that one must be kept.
  if (table.current == this) table.current = nullptr;
}

TweenSystem* TweenSystem::Current() {
  return Table().current;
}

void TweenSystem::MakeCurrent() {
  Table().current = this;
}

void TweenSystem::OnPhase(FramePhase phase) {
  const Time& time = GetWorld().GetTime();
  switch (phase) {
    case FramePhase::FrameStart:
      MakeCurrent();
      break;
    case FramePhase::FixedTweens:
      // Fixed steps run only while scaled time moves; each is one fixed delta long.
      RunPass(UpdateKind::Fixed, time.FixedDelta(), time.FixedDelta());
      break;
    case FramePhase::Tweens:
      RunPass(UpdateKind::Normal, time.Delta(), time.UnscaledDelta());
      break;
    case FramePhase::LateTweens:
      RunPass(UpdateKind::Late, time.Delta(), time.UnscaledDelta());
      break;
    default:
      break;
  }
}

void TweenSystem::KillAll(bool complete) {
  Enter();
  // The size is read once, so chunks added by callbacks during the walk are not visited.
  const uint32_t count = static_cast<uint32_t>(Capacity());
  for (uint32_t i = 0; i < count; ++i) {
    TweenSlot& slot = At(i);
    // Children are skipped because killing their sequence kills them as well.
    if (!slot.alive || ColdAt(i).parent != kNoSlot) continue;
    if (complete) Complete(i, false);
    Kill(i);
  }
  Leave();
}

int TweenSystem::KillTarget(ObjectId target, bool complete) {
  // Tweens without a target hold the none id too, so letting it through would kill all of those.
  if (target.IsNone()) return 0;
  int killed = 0;
  // Killing runs callbacks that may make or kill tweens of any world: index, do not iterate.
  for (size_t s = 0; s < Table().systems.size(); ++s) {
    TweenSystem* system = Table().systems[s];
    if (system) killed += system->KillTargetHere(target, complete);
  }
  return killed;
}

int TweenSystem::KillTargetHere(ObjectId target, bool complete) {
  // Every top-level tween is in a run list or, until its first pass, in the pending list:
  // look there rather than through the whole pool.
  // A kill callback may kill by target again: each call uses the end of the list.
  const size_t first = _found.size();
  auto consider = [&](uint32_t index) {
    if (index == kNoSlot) return;
    const TweenSlot& slot = At(index);
    if (slot.alive && slot.target == target && ColdAt(index).parent == kNoSlot)
      _found.push_back(index);
  };
  for (const auto& list : _run) {
    for (uint32_t index : list) consider(index);
  }
  for (uint32_t index : _pending) consider(index);
  const size_t last = _found.size();
  if (last == first) return 0;
  Enter();
  int killed = 0;
  // Callbacks may kill or make tweens meanwhile: walk by index and check each again.
  for (size_t i = first; i < last; ++i) {
    const uint32_t index = _found[i];
    // Covers tweens that a callback killed meanwhile. Enter keeps their slots from being reused,
    // so a live index here is still the tween that matched.
    if (!At(index).alive) continue;
    if (complete) Complete(index, false);
    Kill(index);
    ++killed;
  }
  // Cut back before Leave, because Reclaim may destroy captured objects that call in here again.
  _found.resize(first);
  Leave();
  return killed;
}

// ---------------------------------------------------------------- pool

TweenSlot* TweenSystem::Resolve(uint32_t index, uint32_t generation) const {
  if (index >= Capacity()) return nullptr;
  TweenSlot& slot = At(index);
  // Kill clears alive and raises the generation, so an old handle fails at once and goes on
  // failing after the slot has a new tween.
  return (slot.alive && ColdAt(index).generation == generation) ? &slot : nullptr;
}

TweenHandle TweenSystem::MakeHandle(uint32_t index) const {
  TweenHandle handle;
  handle._index = index;
  handle._generation = ColdAt(index).generation;
  handle._system = _registrySlot;
  handle._systemGeneration = _registryGeneration;
  return handle;
}

uint32_t TweenSystem::Create(ValueKind kind, float duration, ObjectId target) {
  if (_free.empty()) {
    auto base = static_cast<uint32_t>(Capacity());
    _chunks.push_back(std::make_unique<Chunk>());
    _bases.push_back(_chunks.back()->slots);
    _coldBases.push_back(_chunks.back()->cold);
    // Lowest index on top, so the pool fills in order.
    for (uint32_t i = kChunkSize; i-- > 0;) {
      _free.push_back(base + i);
      At(base + i).self = base + i;
    }
  }
  uint32_t index = _free.back();
  _free.pop_back();
  // Reclaim clears only callbacks, accessors, extra state and the parent, so the other fields must
  // be set here or they would carry over from the slot's last tween. The generation is left alone,
  // as old handles are told apart by it.
  TweenSlot& slot = At(index);
  TweenCold& cold = ColdAt(index);
  cold.parent = kNoSlot;
  cold.runPos = kNoSlot;
  slot.kind = kind;
  bool sequence = kind == ValueKind::Sequence;
  // Sequences default to linear, for which Playhead returns the position without easing it.
  slot.ease = sequence ? Ease::Linear : Ease::OutQuad;
  slot.loopType = LoopType::Restart;
  cold.updateKind = UpdateKind::Normal;
  cold.rotateMode = RotateMode::Fast;
  slot.callbacks = 0;
  slot.alive = true;
  slot.started = false;
  slot.complete = false;
  slot.completeNotified = false;
  slot.paused = false;
  slot.autoKill = true;
  slot.ignoreTimeScale = false;
  slot.relative = false;
  slot.snapping = false;
  slot.clamp01 = false;
  slot.pending = true;
  slot.loops = 1;
  slot.completedLoops = 0;
  slot.duration = std::max(duration, 0.0f);
  slot.position = 0.0;
  cold.overshoot = kDefaultOvershoot;
  cold.period = kDefaultPeriod;
  for (int i = 0; i < 4; ++i) cold.start[i] = cold.end[i] = cold.change[i] = 0.0f;
  detail::CopyFirstValue(slot, cold);
  // A sequence keeps the start of its last placed item in end[0] (its last playhead
  // is in its extra state).
  slot.target = target;
  // The tween joins a run list in the next Distribute, which leaves time to change its update kind
  // or put it in a sequence first.
  _pending.push_back(index);
  ++_activeCount;
  return index;
}

// The slot is marked dead before children or callbacks run, so a Kill of the same tween from
// inside them returns at once. Children die before the sequence's own onKill fires.
void TweenSystem::Kill(uint32_t index) {
  TweenSlot& slot = At(index);
  if (!slot.alive) return;
  Enter();
  TweenCold& cold = ColdAt(index);
  slot.alive = false;
  // Zero is skipped when the counter wraps, so no killed slot is left with generation 0.
  if (++cold.generation == 0) cold.generation = 1;
  --_activeCount;
  RemoveFromRunList(slot);
  if (slot.kind == ValueKind::Sequence && cold.extra) {
    for (const detail::SequenceItem& item : cold.extra->items) {
      if (item.child != kNoSlot) Kill(item.child);
    }
  }
  Invoke(index, detail::kOnKill);
  // The slot is not freed here because the kill may come from one of its own callbacks, and
  // clearing that function while it runs would destroy it under its caller.
  _graveyard.push_back(index);
  Leave();
}

void TweenSystem::Leave() {
  if (!ENGINE_CHECK(_depth > 0, "TweenSystem::Leave without Enter")) return;
  if (--_depth == 0) Reclaim();
}

void TweenSystem::Reclaim() {
  // Clearing may destroy captured objects, which may kill more tweens: loop until quiet.
  ++_depth;
  for (size_t i = 0; i < _graveyard.size(); ++i) {
    TweenSlot& slot = At(_graveyard[i]);
    TweenCold& cold = ColdAt(_graveyard[i]);
    slot.set = {};
    cold.access.Reset();
    cold.onStart = nullptr;
    cold.onUpdate = nullptr;
    cold.onStepComplete = nullptr;
    cold.onComplete = nullptr;
    cold.onKill = nullptr;
    cold.action = nullptr;
    slot.callbacks = 0;
    if (cold.extra) {
      cold.extra->Clear();
      _freeExtras.push_back(cold.extra);
      cold.extra = nullptr;
    }
    cold.parent = kNoSlot;
    _free.push_back(_graveyard[i]);
  }
  // Tweens killed before their first pass leave their index behind in the pending list.
  if (!_graveyard.empty() && !_pending.empty()) {
    // Kill has cleared the pending flag through RemoveFromRunList, which marks the entries to
    // drop. Without this, making and killing tweens with no pass between would let the list grow.
    std::erase_if(_pending, [this](uint32_t index) { return !At(index).pending; });
  }
  _graveyard.clear();
  --_depth;
}

// _extras owns the objects and _freeExtras only points to unused ones, so Reclaim can hand an
// object back for the next sequence without freeing memory.
detail::TweenExtra& TweenSystem::ExtraOf(TweenSlot& slot) {
  TweenCold& cold = Cold(slot);
  if (cold.extra) return *cold.extra;
  if (_freeExtras.empty()) {
    _extras.push_back(std::make_unique<detail::TweenExtra>());
    _freeExtras.push_back(_extras.back().get());
  }
  cold.extra = _freeExtras.back();
  _freeExtras.pop_back();
  return *cold.extra;
}

// A throwing callback is logged and goes no further, so it can't end the pass or leave _depth
// raised. alive is not tested, since Kill fires onKill on a slot already marked dead.
void TweenSystem::Invoke(uint32_t index, uint8_t bit) {
  TweenSlot& slot = At(index);
  if (!(slot.callbacks & bit)) return;
  TweenCold& cold = ColdAt(index);
  std::function<void()>* callback = nullptr;
  switch (bit) {
    case detail::kOnStart:
      callback = &cold.onStart;
      break;
    case detail::kOnUpdate:
      callback = &cold.onUpdate;
      break;
    case detail::kOnStepComplete:
      callback = &cold.onStepComplete;
      break;
    case detail::kOnComplete:
      callback = &cold.onComplete;
      break;
    case detail::kOnKill:
      callback = &cold.onKill;
      break;
    default:
      callback = &cold.action;
      break;
  }
  try {
    (*callback)();
  } catch (const std::exception& error) {
    Log::Error(fmt::format("A tween callback failed: {}", error.what()));
  } catch (...) {
    Log::Error("A tween callback failed with an unknown exception");
  }
}

// ---------------------------------------------------------------- passes

void TweenSystem::Distribute() {
  for (uint32_t index : _pending) {
    TweenSlot& slot = At(index);
    // An index can be queued more than once; the first visit clears pending, so later ones are
    // skipped and no tween is listed twice.
    if (!slot.alive || !slot.pending) continue;
    slot.pending = false;
    TweenCold& cold = ColdAt(index);
    // A child is stepped by its sequence through Seek, so listing it too would advance it twice.
    if (cold.parent != kNoSlot) continue;
    auto& list = _run[static_cast<int>(cold.updateKind)];
    cold.runPos = static_cast<uint32_t>(list.size());
    list.push_back(index);
  }
  _pending.clear();
}

void TweenSystem::RemoveFromRunList(TweenSlot& slot) {
  slot.pending = false;
  TweenCold& cold = Cold(slot);
  if (cold.runPos == kNoSlot) return;
  int kind = static_cast<int>(cold.updateKind);
  // The entry is blanked, not erased: erasing would shift the later ones under a pass that is
  // walking the list. RunPass closes the gaps at its end.
  _run[kind][cold.runPos] = kNoSlot;
  _runDirty[kind] = true;
  cold.runPos = kNoSlot;
}

void TweenSystem::ChangeUpdateKind(uint32_t index, UpdateKind kind) {
  TweenSlot& slot = At(index);
  TweenCold& cold = ColdAt(index);
  if (cold.updateKind == kind) return;
  bool listed = cold.runPos != kNoSlot;
  if (listed) {
    // This must come before updateKind changes, because RemoveFromRunList uses the old kind to
    // pick the list. A tween not yet listed needs only the new kind, which Distribute reads.
    RemoveFromRunList(slot);
    slot.pending = true;
    _pending.push_back(index);
  }
  cold.updateKind = kind;
}

// True means the tween has just been killed and the caller must stop. A tween with no target is
// never lost.
bool TweenSystem::TargetLost(uint32_t index) {
  TweenSlot& slot = At(index);
  if (slot.target.IsNone() || detail::ResolveObject(slot.target)) return false;
  Kill(index);
  return true;
}

// ---------------------------------------------------------------- control

void TweenSystem::Complete(uint32_t index, bool withCallbacks) {
  TweenSlot& slot = At(index);
  // An infinite tween has no end to jump to, so it is left as it is.
  if (!slot.alive || slot.complete || slot.Infinite()) return;
  Enter();
  if (TargetLost(index)) {
    Leave();
    return;
  }
  if (!slot.started) {
    slot.position = 0.0;  // no delay left to wait
    Startup(index, false);
  }
  if (slot.alive && !slot.complete) {
    if (withCallbacks) {
      // The remaining time is played as one step. With duration 0.5, three loops, one done and
      // position 0.2, that is 1.5 - 0.7 = 0.8. The two epsilons on top keep rounding to float from
      // stopping it short of the end.
      double done = slot.completedLoops * static_cast<double>(slot.duration) + slot.position;
      Step(index,
           static_cast<float>(std::max(slot.TotalDuration() - done, 0.0) +
                              2.0 * detail::kTimeEpsilon),
           true);
    } else if (slot.kind == ValueKind::Sequence) {
      // The jump goes straight to the end of the last cycle, and the cycles between are not
      // played. completedLoops stays at loops - 1 until the playhead is known, so a yoyo ends on
      // the proper side.
      slot.completedLoops = slot.loops - 1;
      slot.position = slot.duration;
      double head = Playhead(slot);
      TweenCold& cold = ColdAt(index);
      MoveTimeline(index, cold.extra->playhead, head, false);
      if (slot.alive) {
        cold.extra->playhead = head;
        slot.completedLoops = slot.loops;
        slot.complete = true;
        FinishStep(index, 0, true, false);
      }
    } else {
      slot.completedLoops = slot.loops;
      slot.position = slot.duration;
      slot.complete = true;
      Apply(slot);
      FinishStep(index, 0, true, false);
    }
  }
  // Outside a pass nothing would collect the finished tween, so it is killed here and not queued
  // in _autoKills.
  if (slot.alive && slot.complete && slot.autoKill) Kill(index);
  Leave();
}

}  // namespace engine
