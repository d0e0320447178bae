/*
 * Builds tweens: each maker finds the tween system to use, has it create a slot of one kind, and
 * stores there how the value is read and written and where it should end. Node tweens take the
 * system from the node's world, the others from an owner's world or from the current system. Apart
 * from counters, start values are not read here; the getters are kept and called later by
 * TweenSystem::ReadStart. When no system is found an error is logged and an empty handle comes
 * back, so code that sets further options on the slot checks for it first.
 */
#include "engine/tween/tweens.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/detail/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace engine {

using detail::NodeAccess;
using detail::NodeProperty;
using detail::TweenSlot;
using detail::ValueKind;

namespace {

// Returns null after logging if the node has no world or is not in it. TweenMaker turns that null
// into an empty handle, so a failed call leaves nothing behind to clean up.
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

// Kept out of the makers' path: formatting needs a large stack frame.
[[gnu::cold, gnu::noinline]] void ReportOwnerWithoutWorld(const TweenOwner& owner) {
  Log::Error(fmt::format("Cannot tween for \"{}\": it is not in a world", owner.GetNode().Name()));
}

// The owner's world's system. Out of line, so that the ownerless makers stay short.
[[gnu::noinline]] TweenSystem* OwnerSystem(const TweenOwner& owner) {
  // The world was recorded when the TweenOwner was constructed, so null here means the node was
  // not in a world at that moment.
  if (!owner.GetWorld()) {
    ReportOwnerWithoutWorld(owner);
    return nullptr;
  }
  return &owner.GetWorld()->GetSystem<TweenSystem>();
}

// The owner's world, or the current one for the ownerless forms.
inline TweenSystem* SystemFor(const TweenOwner* owner) {
  return owner ? OwnerSystem(*owner) : CurrentSystem();
}

void SetEnd(detail::TweenCold& cold, const Vec3& v) {
  cold.end[0] = v.x;
  cold.end[1] = v.y;
  cold.end[2] = v.z;
}

}  // namespace

// Both the world and the check before it are read through _node, so _node must be declared ahead
// of _world in the class: members are initialised in declaration order. The id is the component's
// own, not its node's.
TweenOwner::TweenOwner(const Component& component)
    : _node(component.GetNode()),
      _world(_node.InWorld() ? _node.GetWorld() : nullptr),
      _id(component.Id()) {}

TweenOwner::TweenOwner(const Node& node)
    : _node(node), _world(node.InWorld() ? node.GetWorld() : nullptr), _id(node.Id()) {}

// Each maker fills a fresh slot; friends of TweenSystem reach it through this.
struct TweenMaker {
  // Null when no system was found; nothing was created then, and index has no meaning.
  TweenSystem* system = nullptr;
  uint32_t index = 0;

  // Used for node tweens. No owner id is given to Create here; OnNode writes the node's id into
  // the slot itself.
  TweenMaker(TweenSystem* into, ValueKind kind, float duration) : system(into) {
    if (system) index = system->Create(kind, duration);
  }
  // A null owner selects the current system and passes an empty id.
  TweenMaker(const TweenOwner* owner, ValueKind kind, float duration) : system(SystemFor(owner)) {
    if (system) index = system->Create(kind, duration, owner ? owner->Id() : ObjectId{});
  }
  // Must be checked before Slot, Cold or Extra, which all go through system. Handle can be called
  // either way and gives an empty handle on failure.
  explicit operator bool() const { return system != nullptr; }
  TweenSlot& Slot() const { return system->At(index); }
  detail::TweenCold& Cold() const { return system->ColdAt(index); }
  detail::TweenExtra& Extra() const { return system->ExtraOf(Slot()); }
  static TweenSlot* SlotOf(const TweenHandle& handle) { return handle.Slot(); }
  [[nodiscard]] TweenHandle Handle() const {
    return system ? system->MakeHandle(index) : TweenHandle();
  }

  // Makes a tween that reads and writes a node property directly, with no std::function involved.
  // The caller must match kind, property and count, for example Float with one axis and a count of
  // 1, since Apply picks its setter from the kind and passes the property on.
  static TweenHandle OnNode(Node& node, ValueKind kind, NodeProperty property, float duration,
                            const float* end, int count) {
    TweenMaker made(SystemOf(node), kind, duration);
    if (!made) return {};
    TweenSlot& slot = made.Slot();
    detail::TweenCold& cold = made.Cold();
    cold.access.Emplace(NodeAccess{Ref<Node>(node), property});
    slot.target = node.Id();
    // With a count of 0 the end pointer is not touched, which lets PathOnNode pass null.
    for (int i = 0; i < count; ++i) cold.end[i] = end[i];
    return made.Handle();
  }

  // Makes the node tween first and then adds the path data to its slot. The points are copied, so
  // the caller's array only has to last for the call.
  static TweenHandle PathOnNode(Node& node, NodeProperty property, std::span<const Vec3> points,
                                float duration, PathKind kind, int resolution) {
    TweenHandle made = OnNode(node, ValueKind::Path, property, duration, nullptr, 0);
    if (TweenSlot* slot = made.Slot()) {
      detail::TweenExtra& path = made.System()->ExtraOf(*slot);
      // Must come before assign, which keeps the capacity it finds: 4 points are then stored with
      // room for 5, and adding the start does not reallocate.
      path.points.reserve(points.size() + 1);  // room for the start point
      path.points.assign(points.begin(), points.end());
      path.pathKind = kind;
      // A zero or negative resolution becomes 1.
      path.resolution = std::max(resolution, 1);
      // The last point doubles as the end value; back() on an empty span is undefined, hence the
      // check.
      if (!points.empty()) SetEnd(made.System()->Cold(*slot), points.back());
    }
    return made;
  }
};

// Passing the address of x with a count of 3 reads y and z as the next two floats, so this and the
// similar makers need Vec3 to hold its components side by side.
Tween Tweens::Move(Node& node, const Vec3& to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Vec3, NodeProperty::Position, duration, &to.x, 3);
}
Tween Tweens::LocalMove(Node& node, const Vec3& to, float duration) {
  return TweenMaker::OnNode(node, ValueKind::Vec3, NodeProperty::LocalPosition, duration, &to.x, 3);
}
// The single-axis moves use the Float kind, whose writes go through SetAxis. MoveX and MoveY can
// therefore run on one node together, where two Move tweens would overwrite each other.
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
// The same factor goes to all three axes: 2 becomes an end of (2, 2, 2).
Tween Tweens::Scale(Node& node, float to, float duration) {
  return Scale(node, Vec3(to), duration);
}

Tween Tweens::Rotate(Node& node, const Vec3& to, float duration, RotateMode mode) {
  Tween made =
      TweenMaker::OnNode(node, ValueKind::Euler, NodeProperty::Rotation, duration, &to.x, 3);
  // The mode has to be in place before the start is read, because SetChange consults it then. From
  // 350 to 10 degrees, Fast turns 20 forwards and Beyond360 turns 340 back.
  if (TweenSlot* slot = made.Slot()) made.System()->Cold(*slot).rotateMode = mode;
  return made;
}
Tween Tweens::LocalRotate(Node& node, const Vec3& to, float duration, RotateMode mode) {
  Tween made =
      TweenMaker::OnNode(node, ValueKind::Euler, NodeProperty::LocalRotation, duration, &to.x, 3);
  if (TweenSlot* slot = made.Slot()) made.System()->Cold(*slot).rotateMode = mode;
  return made;
}

Tween Tweens::RotateQuaternion(Node& node, const Quat& to, float duration) {
  // Written out with w first, the order ApplyRotation reads, so that it does not depend on how
  // Quat lays out its members.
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

// Shared by the tweens that work through a getter and a setter. The kind is passed separately
// because the type alone does not settle it: both Color and Alpha use T = Color, with 4 end values
// for one and 1 for the other. A count that differs from Components for that kind would leave end
// values unset or unused.
template <class T>
Tween MakeValue(const TweenOwner* owner, ValueKind kind, std::function<T()> get,
                std::function<void(T)> set, const float* end, int count, float duration) {
  TweenMaker made(owner, kind, duration);
  if (!made) return {};
  detail::TweenCold& cold = made.Cold();
  cold.access.Emplace(detail::Access<T>{std::move(set), std::move(get)});
  if constexpr (std::is_same_v<T, float>) {
    // Apply writes floats through slot.set instead of looking up the accessor. It is given the
    // address of the function stored in cold.access, so the accessor must be emplaced first and
    // not replaced while the tween uses it.
    if (kind == ValueKind::Float) {
      made.Slot().set =
          detail::FloatSetter::Calling(&cold.access.Get<detail::Access<float>>()->set);
    }
  }
  for (int i = 0; i < count; ++i) cold.end[i] = end[i];
  return made.Handle();
}

}  // namespace

Tween Tweens::ToFloat(const TweenOwner* owner, std::function<float()> get, detail::FloatSetter set,
                      float end, float duration) {
  Tween made =
      MakeValue<float>(owner, ValueKind::Float, std::move(get), nullptr, &end, 1, duration);
  // MakeValue was given no setter, so the one it bound wraps an empty function; this replaces it
  // before the tween can write. The getter stays in the accessor for ReadStart.
  if (TweenSlot* slot = TweenMaker::SlotOf(made)) slot->set = set;
  return made;
}
Tween Tweens::ToValue(const TweenOwner* owner, std::function<float()> get,
                      std::function<void(float)> set, float end, float duration) {
  return MakeValue(owner, ValueKind::Float, std::move(get), std::move(set), &end, 1, duration);
}
Tween Tweens::ToValue(const TweenOwner* owner, std::function<int()> get,
                      std::function<void(int)> set, int end, float duration) {
  // Integers are eased as floats and rounded to the nearest whole number when Apply writes them.
  auto asFloat = static_cast<float>(end);
  return MakeValue(owner, ValueKind::Int, std::move(get), std::move(set), &asFloat, 1, duration);
}
Tween Tweens::ToValue(const TweenOwner* owner, std::function<Vec2()> get,
                      std::function<void(Vec2)> set, Vec2 end, float duration) {
  return MakeValue(owner, ValueKind::Vec2, std::move(get), std::move(set), &end.x, 2, duration);
}
Tween Tweens::ToValue(const TweenOwner* owner, std::function<Vec3()> get,
                      std::function<void(Vec3)> set, Vec3 end, float duration) {
  return MakeValue(owner, ValueKind::Vec3, std::move(get), std::move(set), &end.x, 3, duration);
}
Tween Tweens::ToValue(const TweenOwner* owner, std::function<Color()> get,
                      std::function<void(Color)> set, Color end, float duration) {
  // The same r, g, b, a order as in StoreColor and in Apply.
  const float channels[4] = {end.r, end.g, end.b, end.a};
  return MakeValue(owner, ValueKind::Color, std::move(get), std::move(set), channels, 4, duration);
}
Tween Tweens::ToValue(const TweenOwner* owner, std::function<Quat()> get,
                      std::function<void(Quat)> set, Quat end, float duration) {
  const float parts[4] = {end.w, end.x, end.y, end.z};
  return MakeValue(owner, ValueKind::Quat, std::move(get), std::move(set), parts, 4, duration);
}

// The getter just returns the given start, so reading the start gives from however often it is
// done. The owner is a local copy whose address is used only while the tween is being made.
Tween Tweens::Value(TweenOwner owner, float from, float to, float duration,
                    std::function<void(float)> setter) {
  return MakeValue<float>(
      &owner, ValueKind::Float, [from] { return from; }, std::move(setter), &to, 1, duration);
}
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
  return MakeValue<float>(
      nullptr, ValueKind::Float, [from] { return from; }, std::move(setter), &to, 1, duration);
}

// The angle is treated as a plain number, without the shortest-way rule of Rotate: from 350 to 10
// it turns back through 340 degrees.
Tween Tweens::Rotation2D(TweenOwner owner, std::function<float()> getDegrees,
                         std::function<void(float)> moveRotation, float to, float duration) {
  return ToValue(&owner, std::move(getDegrees), std::move(moveRotation), to, duration);
}
Tween Tweens::Rotation2D(std::function<float()> getDegrees, std::function<void(float)> moveRotation,
                         float to, float duration) {
  return ToValue(nullptr, std::move(getDegrees), std::move(moveRotation), to, duration);
}

namespace {

Tween MakeAnchored(const TweenOwner* owner, std::function<float()> getAxis,
                   std::function<void(float)> setAxis, float to, float duration, bool snapping) {
  return MakeValue(owner, ValueKind::Float, std::move(getAxis), std::move(setAxis), &to, 1,
                   duration)
      .SetSnapping(snapping);
}

Tween MakeFill(const TweenOwner* owner, std::function<float()> getFill,
               std::function<void(float)> setFill, float to, float duration) {
  // An end of 1.5 becomes 1. This bounds only the final value; the clamp01 flag below is for the
  // values in between, which an overshooting ease could carry past it.
  to = std::clamp(to, 0.0f, 1.0f);
  Tween made =
      MakeValue(owner, ValueKind::Float, std::move(getFill), std::move(setFill), &to, 1, duration);
  if (TweenSlot* slot = TweenMaker::SlotOf(made)) slot->clamp01 = true;
  return made;
}

// A counter has no getter, so its start is set here and ReadStart leaves it alone, merely working
// out the change from it.
Tween MakeCounter(const TweenOwner* owner, std::function<void(const std::string&)> setText,
                  int from, int to, float duration, bool thousands) {
  TweenMaker made(owner, ValueKind::Counter, duration);
  if (!made) return {};
  detail::TweenCold& cold = made.Cold();
  cold.access.Emplace(detail::TextAccess{std::move(setText), nullptr});
  cold.start[0] = static_cast<float>(from);
  cold.end[0] = static_cast<float>(to);
  // Has to follow the writes to start and end, as it does in ReadStart and ShiftForNextCycle.
  detail::CopyFirstValue(made.Slot(), cold);
  detail::TweenExtra& extra = made.Extra();
  extra.thousands = thousands;
  // Enough for whatever FormatCounter can write: 19 digits, 6 separators and a sign make 26
  // characters, so updates do not have to grow the string.
  extra.scratch.reserve(32);
  return made.Handle();
}

// The end text lives in the slot's extra data rather than in the float arrays. ApplyTyping reads
// that data through cold.extra without a check, so it has to be filled in here. An empty getText
// is allowed and means that no old text is read.
Tween MakeTyping(const TweenOwner* owner, std::function<std::string()> getText,
                 std::function<void(const std::string&)> setText, std::string endText,
                 float duration, bool richText) {
  TweenMaker made(owner, ValueKind::Typing, duration);
  if (!made) return {};
  made.Cold().access.Emplace(detail::TextAccess{std::move(setText), std::move(getText)});
  detail::TweenExtra& extra = made.Extra();
  extra.endText = std::move(endText);
  extra.richText = richText;
  return made.Handle();
}

TweenHandle MakeSequence(const TweenOwner* owner) {
  TweenMaker made(owner, ValueKind::Sequence, 0.0f);
  // Called for its effect on the slot; the returned reference is not needed.
  if (made) made.Extra();
  return made.Handle();
}

// A delayed call is a tween that animates nothing and whose duration is the delay. The callback
// flag is set together with the action and only for a non-empty one, so a null action gives a
// tween that simply runs out its time.
Tween MakeDelayedCall(const TweenOwner* owner, float seconds, std::function<void()> action) {
  TweenMaker made(owner, ValueKind::Empty, seconds);
  if (!made) return {};
  TweenSlot& slot = made.Slot();
  slot.ease = Ease::Linear;
  if (action) {
    made.Cold().action = std::move(action);
    slot.callbacks |= detail::kAction;
  }
  return made.Handle();
}

}  // namespace

Tween Tweens::Anchored(TweenOwner owner, std::function<float()> getAxis,
                       std::function<void(float)> setAxis, float to, float duration,
                       bool snapping) {
  return MakeAnchored(&owner, std::move(getAxis), std::move(setAxis), to, duration, snapping);
}
Tween Tweens::Anchored(std::function<float()> getAxis, std::function<void(float)> setAxis, float to,
                       float duration, bool snapping) {
  return MakeAnchored(nullptr, std::move(getAxis), std::move(setAxis), to, duration, snapping);
}

Tween Tweens::Fill(TweenOwner owner, std::function<float()> getFill,
                   std::function<void(float)> setFill, float to, float duration) {
  return MakeFill(&owner, std::move(getFill), std::move(setFill), to, duration);
}
Tween Tweens::Fill(std::function<float()> getFill, std::function<void(float)> setFill, float to,
                   float duration) {
  return MakeFill(nullptr, std::move(getFill), std::move(setFill), to, duration);
}

// The getter serves more than the start: Apply calls it on every update to keep the other
// channels. Whatever it captures must stay valid as long as the tween runs, just as for the
// setter.
Tween Tweens::Alpha(TweenOwner owner, std::function<Color()> getColor,
                    std::function<void(Color)> setColor, float to, float duration) {
  return MakeValue(&owner, ValueKind::Alpha, std::move(getColor), std::move(setColor), &to, 1,
                   duration);
}
Tween Tweens::Alpha(std::function<Color()> getColor, std::function<void(Color)> setColor, float to,
                    float duration) {
  return MakeValue(nullptr, ValueKind::Alpha, std::move(getColor), std::move(setColor), &to, 1,
                   duration);
}

Tween Tweens::Counter(TweenOwner owner, std::function<void(const std::string&)> setText, int from,
                      int to, float duration, bool thousands) {
  return MakeCounter(&owner, std::move(setText), from, to, duration, thousands);
}
Tween Tweens::Counter(std::function<void(const std::string&)> setText, int from, int to,
                      float duration, bool thousands) {
  return MakeCounter(nullptr, std::move(setText), from, to, duration, thousands);
}

Tween Tweens::Typing(TweenOwner owner, std::function<std::string()> getText,
                     std::function<void(const std::string&)> setText, std::string endText,
                     float duration, bool richText) {
  return MakeTyping(&owner, std::move(getText), std::move(setText), std::move(endText), duration,
                    richText);
}
Tween Tweens::Typing(std::function<std::string()> getText,
                     std::function<void(const std::string&)> setText, std::string endText,
                     float duration, bool richText) {
  return MakeTyping(nullptr, std::move(getText), std::move(setText), std::move(endText), duration,
                    richText);
}

TweenSequence Tweens::Sequence(TweenOwner owner) {
  return TweenSequence(MakeSequence(&owner));
}
// Without an owner the sequence goes to the current system; if there is none, it wraps an empty
// handle.
TweenSequence Tweens::Sequence() {
  return TweenSequence(MakeSequence(nullptr));
}

Tween Tweens::DelayedCall(TweenOwner owner, float seconds, std::function<void()> action) {
  return MakeDelayedCall(&owner, seconds, std::move(action));
}
Tween Tweens::DelayedCall(float seconds, std::function<void()> action) {
  return MakeDelayedCall(nullptr, seconds, std::move(action));
}

// Finds tweens by the object's id through a static call, so the caller needs no system or handle.
// Node tweens carry their node's id as the target.
int Tweens::Kill(const Object& target, bool complete) {
  return TweenSystem::KillTarget(target.Id(), complete);
}

}  // namespace engine
