#pragma once

// The pooled state of one tween or sequence. Private to engine/tween.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine::detail {

inline constexpr uint32_t kNoSlot = 0xffffffffu;
inline constexpr float kTimeEpsilon = 1e-6f;

enum class ValueKind : uint8_t {
  Empty,     // delayed calls and intervals
  Float,
  Int,
  Vec2,
  Vec3,
  Color,
  Alpha,     // the alpha channel of a colour accessor
  Quat,
  Euler,     // degrees, written as a rotation
  Path,
  Counter,   // an integer written as text
  Typing,    // text revealed character by character
  Sequence,
};

enum class NodeProperty : uint8_t {
  Position, LocalPosition, LocalScale, Rotation, LocalRotation,
  PositionX, PositionY, PositionZ, LocalPositionX, LocalPositionY, LocalPositionZ,
};

template <class T>
struct Access {
  std::function<T()> get;
  std::function<void(T)> set;
};
struct TextAccess {
  std::function<std::string()> get;
  std::function<void(const std::string&)> set;
};
struct NodeAccess {
  Ref<Node> node;
  NodeProperty property = NodeProperty::Position;
};

using Accessor = std::variant<std::monostate, Access<float>, Access<int>, Access<Vec2>, Access<Vec3>,
                              Access<Color>, Access<Quat>, TextAccess, NodeAccess>;

enum CallbackBit : uint8_t {
  kOnStart = 1, kOnUpdate = 2, kOnStepComplete = 4, kOnComplete = 8, kOnKill = 16, kAction = 32,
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
  }
};

struct TweenSlot {
  // Read on every update.
  uint32_t generation = 1;
  uint32_t parent = kNoSlot;  // the owning sequence
  uint32_t runPos = kNoSlot;  // index in its run list
  ValueKind kind = ValueKind::Empty;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  UpdateKind updateKind = UpdateKind::Normal;
  RotateMode rotateMode = RotateMode::Fast;
  uint8_t callbacks = 0;
  bool alive = false;
  bool started = false;
  bool complete = false;
  bool completeNotified = false;
  bool paused = false;
  bool autoKill = true;
  bool ignoreTimeScale = false;
  bool relative = false;
  bool snapping = false;
  bool clamp01 = false;
  bool pending = false;
  int loops = 1;  // -1: forever
  int completedLoops = 0;
  float duration = 0.0f;
  float position = 0.0f;  // time into the current cycle
  float delay = 0.0f;     // left to wait
  float overshoot = kDefaultOvershoot;
  float period = kDefaultPeriod;
  float start[4] = {0, 0, 0, 0};
  float end[4] = {0, 0, 0, 0};
  float change[4] = {0, 0, 0, 0};
  ObjectId target;
  Accessor access;
  // Read when set.
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onStepComplete;
  std::function<void()> onComplete;
  std::function<void()> onKill;
  std::function<void()> action;  // a delayed call's action, run at the end of every cycle
  TweenExtra* extra = nullptr;  // from the system's pool, when the kind needs one

  [[nodiscard]] bool Infinite() const { return loops < 0; }
  // The whole play time (one cycle when the loops are infinite).
  [[nodiscard]] float TotalDuration() const { return duration * static_cast<float>(Infinite() ? 1 : loops); }
};

}  // namespace engine::detail
