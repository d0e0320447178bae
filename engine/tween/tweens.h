#pragma once

#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/tween/detail/float_setter.h"
#include "engine/tween/tween_handle.h"

namespace engine {

// Who a tween belongs to: the component or node it animates or acts for. An owned
// tween runs on its owner's world and is killed quietly once the owner is destroyed:
// at the next tween pass its kill callback runs (the owner is gone by then, so the
// callback must not touch it) and nothing else ever does. Made on the fly from the
// argument of a maker; not meant to be kept.
class TweenOwner {
 public:
  TweenOwner(const Component& component);  // NOLINT(google-explicit-constructor)
  TweenOwner(const Node& node);            // NOLINT(google-explicit-constructor)

  // Null when the owner's node is not in a world.
  [[nodiscard]] World* GetWorld() const { return _world; }
  [[nodiscard]] ObjectId Id() const { return _id; }
  [[nodiscard]] const Node& GetNode() const { return _node; }

 private:
  const Node& _node;
  World* _world = nullptr;
  ObjectId _id;
};

// Making tweens. Every tween starts playing at once (with the default ease
// out-quad, auto-kill on, one cycle, normal update, scaled time), takes its start
// value at its first update and moves from the next tween pass on. Node tweens are
// owned by their node. The other makers come in two forms: the owner form (first
// argument a component or node, see TweenOwner), which every tween of a game object
// should use, and the ownerless form, which goes to TweenSystem::Current() and stops
// only by itself or when killed, for code that nothing can die before.
//
// Callbacks and accessors are std::function: a lambda capturing up to 16 bytes of
// plain data (two pointers, a Ref and a float, ...) is stored without a heap allocation.
// A float setter given to To that captures no more than a pointer's worth of plain data
// is held in the tween itself and called directly by its update.
class Tweens {
 public:
  // Node makers: each is owned by (and targets) its node; a node that is not in a
  // world makes no tween (an error is logged and the handle is empty).

  // The world position, or the position under the parent.
  static Tween Move(Node& node, const Vec3& to, float duration);
  static Tween LocalMove(Node& node, const Vec3& to, float duration);
  // One axis of the world or local position; the other two are left to other code.
  static Tween MoveX(Node& node, float to, float duration);
  static Tween MoveY(Node& node, float to, float duration);
  static Tween MoveZ(Node& node, float to, float duration);
  static Tween LocalMoveX(Node& node, float to, float duration);
  static Tween LocalMoveY(Node& node, float to, float duration);
  static Tween LocalMoveZ(Node& node, float to, float duration);
  // The local scale, per axis or the same on all three.
  static Tween Scale(Node& node, const Vec3& to, float duration);
  static Tween Scale(Node& node, float to, float duration);
  // World or local Euler angles in degrees (see RotateMode); start angles are read in 0..360.
  static Tween Rotate(Node& node, const Vec3& to, float duration,
                      RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Node& node, const Vec3& to, float duration,
                           RotateMode mode = RotateMode::Fast);
  // World or local rotation, the short way round (slerp).
  static Tween RotateQuaternion(Node& node, const Quat& to, float duration);
  static Tween LocalRotateQuaternion(Node& node, const Quat& to, float duration);
  // The world or local position through points at even speed; the node's position at
  // start-up comes first when it differs from points[0]. resolution: curve samples per
  // point for the length table.
  static Tween Path(Node& node, std::span<const Vec3> points, float duration,
                    PathKind kind = PathKind::CatmullRom, int resolution = 10);
  static Tween LocalPath(Node& node, std::span<const Vec3> points, float duration,
                         PathKind kind = PathKind::CatmullRom, int resolution = 10);

  // Value makers, each in an owner form and an ownerless one (see above).

  // Any float, int, Vec2, Vec3, Color or Quat through a getter and a setter; the
  // getter's type decides the kind.
  template <class Get, class Set, class End>
  static Tween To(TweenOwner owner, Get&& getter, Set&& setter, const End& end, float duration) {
    return MakeTo(&owner, std::forward<Get>(getter), std::forward<Set>(setter), end, duration);
  }
  template <class Get, class Set, class End>
  static Tween To(Get&& getter, Set&& setter, const End& end, float duration) {
    return MakeTo(nullptr, std::forward<Get>(getter), std::forward<Set>(setter), end, duration);
  }
  // A float from a to b, handed to setter on every update.
  static Tween Value(TweenOwner owner, float from, float to, float duration,
                     std::function<void(float)> setter);
  static Tween Value(float from, float to, float duration, std::function<void(float)> setter);

  // A 2D body's rotation in degrees, through its move-rotation; no wrapping.
  static Tween Rotation2D(TweenOwner owner, std::function<float()> getDegrees,
                          std::function<void(float)> moveRotation, float to, float duration);
  static Tween Rotation2D(std::function<float()> getDegrees,
                          std::function<void(float)> moveRotation, float to, float duration);
  // One anchored axis of a rectangle; snapping rounds to whole units, halves to even.
  static Tween Anchored(TweenOwner owner, std::function<float()> getAxis,
                        std::function<void(float)> setAxis, float to, float duration,
                        bool snapping = false);
  static Tween Anchored(std::function<float()> getAxis, std::function<void(float)> setAxis,
                        float to, float duration, bool snapping = false);
  // A fill amount, kept within 0..1.
  static Tween Fill(TweenOwner owner, std::function<float()> getFill,
                    std::function<void(float)> setFill, float to, float duration);
  static Tween Fill(std::function<float()> getFill, std::function<void(float)> setFill, float to,
                    float duration);
  // The alpha of a colour; the other channels are read back on every update.
  static Tween Alpha(TweenOwner owner, std::function<Color()> getColor,
                     std::function<void(Color)> setColor, float to, float duration);
  static Tween Alpha(std::function<Color()> getColor, std::function<void(Color)> setColor, float to,
                     float duration);
  // An integer counting from a to b written as text: 1234567 reads "1,234,567" (no
  // separator when thousands is off); values round half to even.
  static Tween Counter(TweenOwner owner, std::function<void(const std::string&)> setText, int from,
                       int to, float duration, bool thousands = true);
  static Tween Counter(std::function<void(const std::string&)> setText, int from, int to,
                       float duration, bool thousands = true);
  // The text at start-up gives way to endText character by character; rich-text tags
  // are copied whole, never counted, and closed while open. It ends on endText exactly.
  static Tween Typing(TweenOwner owner, std::function<std::string()> getText,
                      std::function<void(const std::string&)> setText, std::string endText,
                      float duration, bool richText = true);
  static Tween Typing(std::function<std::string()> getText,
                      std::function<void(const std::string&)> setText, std::string endText,
                      float duration, bool richText = true);

  // An empty timeline to fill with Append, Join, Insert and callbacks; the owner's
  // destruction kills it together with its children.
  static TweenSequence Sequence(TweenOwner owner);
  static TweenSequence Sequence();
  // An empty tween of the given length whose end runs action (at the end of every
  // cycle when looped), in scaled game time; never once the owner is destroyed.
  static Tween DelayedCall(TweenOwner owner, float seconds, std::function<void()> action);
  static Tween DelayedCall(float seconds, std::function<void()> action);

  // Kills every tween and sequence whose target (its owner, or set with SetTarget) is
  // this object, optionally completing each first. Node tweens target their node; the
  // typed makers beside the UI, 2D-physics and render types target the object they
  // animate. A tween inside a sequence goes only with its sequence. Returns how many
  // were killed.
  static int Kill(const Object& target, bool complete = false);

 private:
  template <class Get>
  struct Accessors {
    using T = std::decay_t<std::invoke_result_t<Get&>>;
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vec2> ||
                      std::is_same_v<T, Vec3> || std::is_same_v<T, Color> ||
                      std::is_same_v<T, Quat>,
                  "Tweens::To animates float, int, Vec2, Vec3, Color or Quat getters");
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
  };

  template <class Get, class Set, class End>
  static Tween MakeTo(const TweenOwner* owner, Get&& getter, Set&& setter, const End& end,
                      float duration) {
    using A = Accessors<Get>;
    using Setter = std::decay_t<Set>;
    if constexpr (std::is_same_v<typename A::T, float> &&
                  detail::FloatSetter::kHeldInPlace<Setter>) {
      return ToFloat(owner, std::function<float()>(std::forward<Get>(getter)),
                     detail::FloatSetter::InPlace(Setter(std::forward<Set>(setter))),
                     static_cast<float>(end), duration);
    } else {
      return ToValue(owner, typename A::Getter(std::forward<Get>(getter)),
                     typename A::Setter(std::forward<Set>(setter)), static_cast<typename A::T>(end),
                     duration);
    }
  }

  static Tween ToFloat(const TweenOwner* owner, std::function<float()> get, detail::FloatSetter set,
                       float end, float duration);
  static Tween ToValue(const TweenOwner* owner, std::function<float()> get,
                       std::function<void(float)> set, float end, float duration);
  static Tween ToValue(const TweenOwner* owner, std::function<int()> get,
                       std::function<void(int)> set, int end, float duration);
  static Tween ToValue(const TweenOwner* owner, std::function<Vec2()> get,
                       std::function<void(Vec2)> set, Vec2 end, float duration);
  static Tween ToValue(const TweenOwner* owner, std::function<Vec3()> get,
                       std::function<void(Vec3)> set, Vec3 end, float duration);
  static Tween ToValue(const TweenOwner* owner, std::function<Color()> get,
                       std::function<void(Color)> set, Color end, float duration);
  static Tween ToValue(const TweenOwner* owner, std::function<Quat()> get,
                       std::function<void(Quat)> set, Quat end, float duration);
};

}  // namespace engine
