#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_handle.h"

namespace engine {

namespace detail {
struct TweenSlot;
struct TweenCold;
struct TweenExtra;
enum class ValueKind : uint8_t;
}  // namespace detail

// Runs the tweens of one world: fixed-update tweens inside each fixed step,
// normal ones after Update, late ones after LateUpdate. Tweens and sequences
// live in a pool; a finished tween's slot is reused, so a steady game makes
// no heap allocations here once the pool has grown to its working size. Each
// slot is split: the part an update reads (one cache line) sits with the other
// slots' hot parts, the rest (accessors, callbacks, handles) beside them.
class TweenSystem final : public WorldSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;

  void OnPhase(FramePhase phase) override;

  // Where Tweens puts tweens that have no node to name a world: the world that
  // is stepping now, else the one that stepped (or made its tween system) last.
  [[nodiscard]] static TweenSystem* Current();
  void MakeCurrent();

  // Tweens not yet killed (sequence children included).
  [[nodiscard]] size_t ActiveCount() const { return _activeCount; }
  // Slots made so far (the pool's size).
  [[nodiscard]] size_t Capacity() const { return _chunks.size() * kChunkSize; }
  // Kills every tween, optionally completing each first.
  void KillAll(bool complete = false);
  // Kills the tweens and sequences of every world whose target is this object
  // (sequence children go with their sequence); returns how many.
  static int KillTarget(ObjectId target, bool complete = false);

 private:
  friend class TweenHandle;
  friend class TweenSequence;
  friend class Tweens;
  friend struct TweenMaker;

  static constexpr uint32_t kChunkShift = 10;
  static constexpr uint32_t kChunkSize = 1u << kChunkShift;
  struct Chunk;

  // Handles.
  [[nodiscard]] detail::TweenSlot* Resolve(uint32_t index, uint32_t generation) const;
  [[nodiscard]] inline detail::TweenSlot& At(uint32_t index) const;  // in detail/tween_slot.h
  [[nodiscard]] inline detail::TweenCold& ColdAt(uint32_t index) const;
  [[nodiscard]] inline detail::TweenCold& Cold(const detail::TweenSlot& slot) const;
  [[nodiscard]] TweenHandle MakeHandle(uint32_t index) const;

  // Creation.
  uint32_t Create(detail::ValueKind kind, float duration, ObjectId target = {});
  void Adopt(uint32_t sequence, uint32_t child, float time);
  void ChangeUpdateKind(uint32_t index, UpdateKind kind);

  // Control (also from callbacks).
  int KillTargetHere(ObjectId target, bool complete);
  void Kill(uint32_t index);
  void Complete(uint32_t index, bool withCallbacks);

  // The frame passes.
  void RunPass(UpdateKind kind, float scaledDelta, float unscaledDelta);
  void Distribute();
  void UpdateTop(uint32_t index, detail::TweenSlot& slot, float delta);
  bool StepPlainFloat(detail::TweenSlot& slot, float delta);
  void RemoveFromRunList(detail::TweenSlot& slot);
  void Reclaim();
  void Enter() { ++_depth; }
  void Leave();

  // Time.
  bool Startup(uint32_t index, bool runCallback);
  void Step(uint32_t index, float delta, bool full);
  void StepTween(uint32_t index, detail::TweenSlot& slot, float delta, bool full);
  void StepSequence(uint32_t index, float delta, bool full);
  void Seek(uint32_t index, double time, bool full);
  void MoveTimeline(uint32_t index, double from, double to, bool full);
  void MoveTimelineForward(uint32_t index, double from, double to, bool full);
  void MoveTimelineBackward(uint32_t index, double from, double to, bool full);
  void RewindChildren(uint32_t index);
  void FinishStep(uint32_t index, int crossed, bool nowComplete, bool full);
  bool TargetLost(uint32_t index);
  void Invoke(uint32_t index, uint8_t bit);
  [[nodiscard]] double Playhead(const detail::TweenSlot& slot) const;

  // The slot's extra state, taken from the pool on first need.
  detail::TweenExtra& ExtraOf(detail::TweenSlot& slot);

  // Values (tween_values.cpp).
  bool ReadStart(detail::TweenSlot& slot);
  void Apply(detail::TweenSlot& slot);
  void ShiftForNextCycle(detail::TweenSlot& slot);

  std::vector<std::unique_ptr<Chunk>> _chunks;
  std::vector<detail::TweenSlot*> _bases;      // the first slot of each chunk
  std::vector<detail::TweenCold*> _coldBases;  // and the first cold part
  std::vector<uint32_t> _free;
  std::vector<std::unique_ptr<detail::TweenExtra>> _extras;
  std::vector<detail::TweenExtra*> _freeExtras;
  std::vector<uint32_t> _pending;    // made since the last pass began
  std::vector<uint32_t> _run[3];     // by UpdateKind; kNoSlot where one left
  std::vector<uint32_t> _autoKills;  // finished in this pass
  std::vector<uint32_t> _graveyard;  // killed, reclaimed when nothing runs
  std::vector<uint32_t> _found;      // KillTarget's matches
  size_t _activeCount = 0;
  int _depth = 0;
  bool _runDirty[3] = {false, false, false};
  uint16_t _registrySlot = 0;
  uint16_t _registryGeneration = 0;
};

}  // namespace engine
