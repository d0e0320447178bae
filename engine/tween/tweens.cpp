#include "engine/tween/tweens.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace engine {

using detail::NodeAccess;
using detail::NodeProperty;
using detail::TweenSlot;
using detail::ValueKind;

namespace {

TweenSystem* SystemOf(const Node& node) {
  World* world = node.GetWorld();
  if (!world || !node.InWorld()) {
    Log::Error(fmt::format("Cannot tween node \"{}\": it is not in a world", node.Name()));
    return nullptr;
  }
  return &world->GetSystem<TweenSystem>();
}

TweenSystem* CurrentSystem() {
  TweenSystem* system = TweenSystem::Current();
  if (!system) Log::Error("Cannot make a tween: no world has a tween system yet");
  return system;
}

void SetEnd(TweenSlot& slot, const Vec3& v) {
  slot.end[0] = v.x;
  slot.end[1] = v.y;
  slot.end[2] = v.z;
}

}  // namespace

// Each maker fills a fresh slot; friends of TweenSystem reach it through this.
struct TweenMaker {
  TweenSystem* system = nullptr;
  uint32_t index = 0;

  TweenMaker(TweenSystem* into, ValueKind kind, float duration) : system(into) {
    if (system) index = system->Create(kind, duration);
  }
  explicit operator bool() const { return system != nullptr; }
  TweenSlot& Slot() const { return system->At(index); }
  [[nodiscard]] TweenHandle Handle() const {
    return system ? system->MakeHandle(index) : TweenHandle();
  }

  static TweenHandle OnNode(Node& node, ValueKind kind, NodeProperty property, float duration,
                            const float* end, int count) {
    TweenMaker made(SystemOf(node), kind, duration);
    if (!made) return {};
    TweenSlot& slot = made.Slot();
    slot.access.Emplace(NodeAccess{Ref<Node>(node), property});
    slot.target = node.Id();
    for (int i = 0; i < count; ++i) slot.end[i] = end[i];
    return made.Handle();
  }

  static TweenHandle PathOnNode(Node& node, NodeProperty property, std::span<const Vec3> points,
                                float duration, PathKind kind, int resolution) {
    TweenHandle made = OnNode(node, ValueKind::Path, property, duration, nullptr, 0);
    if (TweenSlot* slot = made.Slot()) {
      detail::TweenExtra& path = made.System()->ExtraOf(*slot);
      path.points.reserve(points.size() + 1);  // room for the start point
      path.points.assign(points.begin(), points.end());
      path.pathKind = kind;
      path.resolution = std::max(resolution, 1);
      if (!points.empty()) SetEnd(*slot, points.back());
    }
    return made;
  }
};

Tween Tweens::Move(Node& node, const Vec3& to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Vec3, NodeProperty::Position, duration, &to.x, 3);
}
Tween Tweens::LocalMove(Node& node, const Vec3& to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Vec3, NodeProperty::LocalPosition, duration, &to.x, 3);
}
Tween Tweens::MoveX(Node& node, float to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Float, NodeProperty::PositionX, duration, &to, 1);
}
Tween Tweens::MoveY(Node& node, float to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Float, NodeProperty::PositionY, duration, &to, 1);
}
Tween Tweens::MoveZ(Node& node, float to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Float, NodeProperty::PositionZ, duration, &to, 1);
}
Tween Tweens::LocalMoveX(Node& node, float to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Float, NodeProperty::LocalPositionX, duration, &to, 1);
}
Tween Tweens::LocalMoveY(Node& node, float to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Float, NodeProperty::LocalPositionY, duration, &to, 1);
}
Tween Tweens::LocalMoveZ(Node& node, float to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Float, NodeProperty::LocalPositionZ, duration, &to, 1);
}
Tween Tweens::Scale(Node& node, const Vec3& to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Vec3, NodeProperty::LocalScale, duration, &to.x, 3);
}
Tween Tweens::Scale(Node& node, float to, float duration) {
  return Scale(node, Vec3(to), duration);
}

Tween Tweens::Rotate(Node& node, const Vec3& to, float duration, RotateMode mode) {
  Tween made =
      TweenMaker::OnNode(node, ValueKind::Euler, NodeProperty::Rotation, duration, &to.x, 3);
  if (TweenSlot* slot = made.Slot()) slot->rotateMode = mode;
  return made;
}
Tween Tweens::LocalRotate(Node& node, const Vec3& to, float duration, RotateMode mode) {
  Tween made =
      TweenMaker::OnNode(node, ValueKind::Euler, NodeProperty::LocalRotation, duration, &to.x, 3);
  if (TweenSlot* slot = made.Slot()) slot->rotateMode = mode;
  return made;
}

Tween Tweens::RotateQuaternion(Node& node, const Quat& to, float duration) {
  const float end[4] = {to.w, to.x, to.y, to.z};
  return TweenMaker::OnNode(node, ValueKind::Quat, NodeProperty::Rotation, duration, end, 4);
}
Tween Tweens::LocalRotateQuaternion(Node& node, const Quat& to, float duration) {
  const float end[4] = {to.w, to.x, to.y, to.z};
  return TweenMaker::OnNode(node, ValueKind::Quat, NodeProperty::LocalRotation, duration, end, 4);
}

Tween Tweens::Path(Node& node, std::span<const Vec3> points, float duration, PathKind kind,
                   int resolution) {
  return TweenMaker::PathOnNode(node, NodeProperty::Position, points, duration, kind, resolution);
}
Tween Tweens::LocalPath(Node& node, std::span<const Vec3> points, float duration, PathKind kind,
                        int resolution) {
  return TweenMaker::PathOnNode(node, NodeProperty::LocalPosition, points, duration, kind,
                                resolution);
}

namespace {

template <class T>
Tween MakeValue(ValueKind kind, std::function<T()> get, std::function<void(T)> set,
                const float* end, int count, float duration) {
  TweenMaker made(CurrentSystem(), kind, duration);
  if (!made) return {};
  TweenSlot& slot = made.Slot();
  slot.access.Emplace(detail::Access<T>{std::move(set), std::move(get)});
  for (int i = 0; i < count; ++i) slot.end[i] = end[i];
  return made.Handle();
}

}  // namespace

Tween Tweens::ToValue(std::function<float()> get, std::function<void(float)> set, float end,
                      float duration) {
  return MakeValue(ValueKind::Float, std::move(get), std::move(set), &end, 1, duration);
}
Tween Tweens::ToValue(std::function<int()> get, std::function<void(int)> set, int end,
                      float duration) {
  auto asFloat = static_cast<float>(end);
  return MakeValue(ValueKind::Int, std::move(get), std::move(set), &asFloat, 1, duration);
}
Tween Tweens::ToValue(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                      float duration) {
  return MakeValue(ValueKind::Vec2, std::move(get), std::move(set), &end.x, 2, duration);
}
Tween Tweens::ToValue(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                      float duration) {
  return MakeValue(ValueKind::Vec3, std::move(get), std::move(set), &end.x, 3, duration);
}
Tween Tweens::ToValue(std::function<Color()> get, std::function<void(Color)> set, Color end,
                      float duration) {
  const float channels[4] = {end.r, end.g, end.b, end.a};
  return MakeValue(ValueKind::Color, std::move(get), std::move(set), channels, 4, duration);
}
Tween Tweens::ToValue(std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
                      float duration) {
  const float parts[4] = {end.w, end.x, end.y, end.z};
  return MakeValue(ValueKind::Quat, std::move(get), std::move(set), parts, 4, duration);
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
  return MakeValue<float>(
      ValueKind::Float, [from] { return from; }, std::move(setter), &to, 1, duration);
}

Tween Tweens::Rotation2D(std::function<float()> getDegrees, std::function<void(float)> moveRotation,
                         float to, float duration) {
  return ToValue(std::move(getDegrees), std::move(moveRotation), to, duration);
}

Tween Tweens::Anchored(std::function<float()> getAxis, std::function<void(float)> setAxis, float to,
                       float duration, bool snapping) {
  return ToValue(std::move(getAxis), std::move(setAxis), to, duration).SetSnapping(snapping);
}

Tween Tweens::Fill(std::function<float()> getFill, std::function<void(float)> setFill, float to,
                   float duration) {
  Tween made =
      ToValue(std::move(getFill), std::move(setFill), std::clamp(to, 0.0f, 1.0f), duration);
  if (TweenSlot* slot = made.Slot()) slot->clamp01 = true;
  return made;
}

Tween Tweens::Alpha(std::function<Color()> getColor, std::function<void(Color)> setColor, float to,
                    float duration) {
  return MakeValue(ValueKind::Alpha, std::move(getColor), std::move(setColor), &to, 1, duration);
}

Tween Tweens::Counter(std::function<void(const std::string&)> setText, int from, int to,
                      float duration, bool thousands) {
  TweenMaker made(CurrentSystem(), ValueKind::Counter, duration);
  if (!made) return {};
  TweenSlot& slot = made.Slot();
  slot.access.Emplace(detail::TextAccess{std::move(setText), nullptr});
  slot.start[0] = static_cast<float>(from);
  slot.end[0] = static_cast<float>(to);
  detail::TweenExtra& extra = made.system->ExtraOf(slot);
  extra.thousands = thousands;
  extra.scratch.reserve(32);
  return made.Handle();
}

Tween Tweens::Typing(std::function<std::string()> getText,
                     std::function<void(const std::string&)> setText, std::string endText,
                     float duration, bool richText) {
  TweenMaker made(CurrentSystem(), ValueKind::Typing, duration);
  if (!made) return {};
  TweenSlot& slot = made.Slot();
  slot.access.Emplace(detail::TextAccess{std::move(setText), std::move(getText)});
  detail::TweenExtra& extra = made.system->ExtraOf(slot);
  extra.endText = std::move(endText);
  extra.richText = richText;
  return made.Handle();
}

TweenSequence Tweens::Sequence() {
  TweenMaker made(CurrentSystem(), ValueKind::Sequence, 0.0f);
  if (made) made.system->ExtraOf(made.Slot());
  return TweenSequence(made.Handle());
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> action) {
  TweenMaker made(CurrentSystem(), ValueKind::Empty, seconds);
  if (!made) return {};
  TweenSlot& slot = made.Slot();
  slot.ease = Ease::Linear;
  if (action) {
    slot.action = std::move(action);
    slot.callbacks |= detail::kAction;
  }
  return made.Handle();
}

}  // namespace engine
