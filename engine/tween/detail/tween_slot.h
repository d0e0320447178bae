#pragma once

// The pooled state of one tween or sequence. Private to engine/tween.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tween/detail/float_setter.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tween_types.h"

namespace engine::detail {

inline constexpr uint32_t kNoSlot = 0xffffffffu;
inline constexpr float kTimeEpsilon = 1e-6f;

enum class ValueKind : uint8_t {
  Empty,  // delayed calls and intervals
  Float,
  Int,
  Vec2,
  Vec3,
  Color,
  Alpha,  // the alpha channel of a colour accessor
  Quat,
  Euler,  // degrees, written as a rotation
  Path,
  Counter,  // an integer written as text
  Typing,   // text revealed character by character
  Sequence,
};

enum class NodeProperty : uint8_t {
  Position,
  LocalPosition,
  LocalScale,
  Rotation,
  LocalRotation,
  PositionX,
  PositionY,
  PositionZ,
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
};

// Setters first: an update reads only the setter, so it shares a cache line with the timing.
template <class T>
struct Access {
  std::function<void(T)> set;
  std::function<T()> get;
};
struct TextAccess {
  std::function<void(const std::string&)> set;
  std::function<std::string()> get;
};
struct NodeAccess {
  Ref<Node> node;
  NodeProperty property = NodeProperty::Position;
};

template <class T>
inline constexpr uint8_t kAccessorType = 0;
template <>
inline constexpr uint8_t kAccessorType<Access<float>> = 1;
template <>
inline constexpr uint8_t kAccessorType<Access<int>> = 2;
template <>
inline constexpr uint8_t kAccessorType<Access<Vec2>> = 3;
template <>
inline constexpr uint8_t kAccessorType<Access<Vec3>> = 4;
template <>
inline constexpr uint8_t kAccessorType<Access<Color>> = 5;
template <>
inline constexpr uint8_t kAccessorType<Access<Quat>> = 6;
template <>
inline constexpr uint8_t kAccessorType<TextAccess> = 7;
template <>
inline constexpr uint8_t kAccessorType<NodeAccess> = 8;

// One accessor of any of the kinds above, held in place.
class Accessor {
 public:
  Accessor() = default;
  ~Accessor() { Reset(); }
  Accessor(const Accessor&) = delete;
  Accessor& operator=(const Accessor&) = delete;

  template <class T>
  [[nodiscard]] T* Get() {
    return _type == kAccessorType<T> ? std::launder(reinterpret_cast<T*>(_storage)) : nullptr;
  }
  template <class T>
  void Emplace(T value) {
    static_assert(kAccessorType<T> != 0 && sizeof(T) <= sizeof(_storage), "not an accessor kind");
    Reset();
    new (_storage) T(std::move(value));
    _type = kAccessorType<T>;
    _destroy = [](void* p) { static_cast<T*>(p)->~T(); };
  }
  void Reset() {
    if (_destroy) _destroy(_storage);
    _destroy = nullptr;
    _type = 0;
  }

 private:
  uint8_t _type = 0;
  alignas(8) unsigned char _storage[64];
  void (*_destroy)(void*) = nullptr;
};

enum CallbackBit : uint8_t {
  kOnStart = 1,
  kOnUpdate = 2,
  kOnStepComplete = 4,
  kOnComplete = 8,
  kOnKill = 16,
  kAction = 32,
};

struct SequenceItem {
  float time = 0.0f;
  uint32_t child = kNoSlot;  // kNoSlot: a callback
  std::function<void()> callback;
};

// What only some kinds need. The system pools these apart from the slots and
// hands them out again with their buffers grown, so steady use allocates nothing.
struct TweenExtra {
  std::vector<Vec3> points;
  std::vector<float> lengths;  // cumulative, one per sample
  std::string oldText;
  std::string endText;
  std::string scratch;
  std::vector<SequenceItem> items;
  double playhead = -1.0;  // a sequence's last playhead (-1: before the start)
  int resolution = 10;
  PathKind pathKind = PathKind::CatmullRom;
  bool thousands = true;
  bool richText = true;

  void Clear() {
    points.clear();
    lengths.clear();
    oldText.clear();
    endText.clear();
    scratch.clear();
    items.clear();
    playhead = -1.0;
  }
};

// What a running tween's update reads and writes, one cache line per tween, kept apart from
// everything else so the update loop walks 64 bytes a tween: the timing, the flags, the target,
// a float tween's start and change, and its setter. The rest is in TweenCold (same index).
struct alignas(64) TweenSlot {
  // Time into the current cycle, in double like the world's clock: a float sum of
  // frame times drifts a frame late within seconds. Before the start, minus the delay
  // left to wait.
  double position = 0.0;
  ObjectId target;
  float duration = 0.0f;
  int loops = 1;  // -1: forever
  int completedLoops = 0;
  // start[0] and change[0] of the cold part, where a float tween's update reads them.
  float start0 = 0.0f;
  float change0 = 0.0f;
  uint32_t self = 0;  // this slot's index, which finds its cold part
  ValueKind kind = ValueKind::Empty;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  uint8_t callbacks = 0;
  bool alive : 1 = false;
  bool started : 1 = false;
  bool complete : 1 = false;
  bool completeNotified : 1 = false;
  bool paused : 1 = false;
  bool autoKill : 1 = true;
  bool ignoreTimeScale : 1 = false;
  bool relative : 1 = false;
  bool snapping : 1 = false;
  bool clamp01 : 1 = false;
  bool pending : 1 = false;
  FloatSetter set;  // float tweens of a value (not of a node)

  [[nodiscard]] bool Infinite() const { return loops < 0; }
  [[nodiscard]] double DelayLeft() const { return !started && position < 0.0 ? -position : 0.0; }
  // The whole play time (one cycle when the loops are infinite).
  [[nodiscard]] double TotalDuration() const {
    return static_cast<double>(duration) * (Infinite() ? 1 : loops);
  }
};
static_assert(sizeof(TweenSlot) == 64, "a tween's hot part is one cache line");

// The rest of a tween: handles, its place in lists, the values beyond what an update reads,
// the accessors, the callbacks.
struct TweenCold {
  uint32_t generation = 1;
  uint32_t parent = kNoSlot;  // the owning sequence
  uint32_t runPos = kNoSlot;  // index in its run list
  UpdateKind updateKind = UpdateKind::Normal;
  RotateMode rotateMode = RotateMode::Fast;
  // Read by the eases that take them, at start-up or when set.
  float overshoot = kDefaultOvershoot;
  float period = kDefaultPeriod;
  float start[4] = {0, 0, 0, 0};
  float change[4] = {0, 0, 0, 0};
  // A sequence keeps the start of its last placed item in end[0].
  float end[4] = {0, 0, 0, 0};
  Accessor access;
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onStepComplete;
  std::function<void()> onComplete;
  std::function<void()> onKill;
  std::function<void()> action;  // a delayed call's action, run at the end of every cycle
  TweenExtra* extra = nullptr;   // from the system's pool, when the kind needs one
};

}  // namespace engine::detail

namespace engine {

inline detail::TweenSlot& TweenSystem::At(uint32_t index) const {
  return _bases[index >> kChunkShift][index & (kChunkSize - 1)];
}

inline detail::TweenCold& TweenSystem::ColdAt(uint32_t index) const {
  return _coldBases[index >> kChunkShift][index & (kChunkSize - 1)];
}

inline detail::TweenCold& TweenSystem::Cold(const detail::TweenSlot& slot) const {
  return ColdAt(slot.self);
}

namespace detail {

// The cycle being played (the last one once complete).
inline int CurrentCycle(const TweenSlot& slot) {
  return slot.complete ? (slot.loops > 1 ? slot.loops : 1) - 1 : slot.completedLoops;
}

// The helpers below take the cold part as a function returning it (coldOf()), called only
// where it is needed: an update of the commonest kind never reaches for it.

// QuickEase with the overshoot and period read only by the eases that take them.
template <class ColdOf>
inline float EaseFor(Ease ease, float time, float duration, const ColdOf& coldOf) {
  switch (ease) {
    case Ease::Linear:
    case Ease::OutQuad:
    case Ease::InQuad:
    case Ease::InOutQuad:
      return QuickEase(ease, time, duration, kDefaultOvershoot, kDefaultPeriod);
    default: {
      const TweenCold& cold = coldOf();
      return EaseValue(ease, time, duration, cold.overshoot, cold.period);
    }
  }
}

// The eased fraction of the current cycle, played backwards on the odd cycles of a yoyo.
template <class ColdOf>
inline float EasedFraction(const TweenSlot& slot, const ColdOf& coldOf) {
  bool backward = slot.loopType == LoopType::Yoyo && (CurrentCycle(slot) & 1) != 0;
  if (slot.duration <= 0.0f) return backward ? 0.0f : 1.0f;
  auto time = static_cast<float>(backward ? slot.duration - slot.position : slot.position);
  return EaseFor(slot.ease, time, slot.duration, coldOf);
}

// How far along its change a tween is: completed increments plus the eased fraction.
template <class ColdOf>
inline float Progress(const TweenSlot& slot, const ColdOf& coldOf) {
  float base =
      slot.loopType == LoopType::Incremental ? static_cast<float>(CurrentCycle(slot)) : 0.0f;
  return base + EasedFraction(slot, coldOf);
}

// Clamped and snapped as the tween asks.
inline float Finish(const TweenSlot& slot, float v) {
  if (slot.clamp01) v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  if (slot.snapping) v = std::nearbyint(v);  // default rounding: halves to even
  return v;
}

// A numeric component at progress k, clamped and snapped as the tween asks. At the
// end of the change it is the end value itself: start + change in float arithmetic can
// miss it by a bit (1 + (0.2 - 1) is 0.199999988).
inline float ValueAt(const TweenSlot& slot, const TweenCold& cold, int component, float k) {
  return Finish(
      slot, k == 1.0f ? cold.end[component] : cold.start[component] + cold.change[component] * k);
}

// ValueAt(slot, cold, 0, k) from the hot copies: the cold part is read only at the very end.
template <class ColdOf>
inline float FirstValueAt(const TweenSlot& slot, const ColdOf& coldOf, float k) {
  return Finish(slot, k == 1.0f ? coldOf().end[0] : slot.start0 + slot.change0 * k);
}

// The cold part at hand, as the helpers above take it.
struct ColdIs {
  const TweenCold& cold;
  const TweenCold& operator()() const { return cold; }
};

// After the cold start or change moved: the copies a float update reads follow.
inline void CopyFirstValue(TweenSlot& slot, const TweenCold& cold) {
  slot.start0 = cold.start[0];
  slot.change0 = cold.change[0];
}

}  // namespace detail
}  // namespace engine
