// Reading start values and writing eased values, per kind of tween.

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/detail/tween_path.h"
#include "engine/tween/detail/tween_slot.h"
#include "engine/tween/detail/tween_text.h"
#include "engine/tween/tween_system.h"

namespace engine {

using detail::NodeAccess;
using detail::NodeProperty;
using detail::TweenCold;
using detail::TweenSlot;
using detail::ValueKind;

namespace {

// Reads the whole vector that a property names, with rotations as Euler angles. A property with no
// case here, such as a single axis, reads as zero, and SetVec3 ignores the same ones, so a new
// vector property needs a case in both.
Vec3 GetVec3(const Node& node, NodeProperty property) {
  switch (property) {
    case NodeProperty::Position:
      return node.Position();
    case NodeProperty::LocalPosition:
      return node.LocalPosition();
    case NodeProperty::LocalScale:
      return node.LocalScale();
    case NodeProperty::Rotation:
      return node.EulerAngles();
    case NodeProperty::LocalRotation:
      return node.LocalEulerAngles();
    default:
      return Vec3(0.0f);
  }
}

void SetVec3(Node& node, NodeProperty property, const Vec3& value) {
  switch (property) {
    case NodeProperty::Position:
      node.SetPosition(value);
      break;
    case NodeProperty::LocalPosition:
      node.SetLocalPosition(value);
      break;
    case NodeProperty::LocalScale:
      node.SetLocalScale(value);
      break;
    case NodeProperty::Rotation:
      // Three angles are eased but the node takes a quaternion, so one is built for each write. An
      // end past a full turn does no harm here: 370 degrees gives the same orientation as 10.
      node.SetRotation(QuatFromEuler(value));
      break;
    case NodeProperty::LocalRotation:
      node.SetLocalRotation(QuatFromEuler(value));
      break;
    default:
      break;
  }
}

float GetAxis(const Node& node, NodeProperty property) {
  switch (property) {
    case NodeProperty::PositionX:
      return node.Position().x;
    case NodeProperty::PositionY:
      return node.Position().y;
    case NodeProperty::PositionZ:
      return node.Position().z;
    case NodeProperty::LocalPositionX:
      return node.LocalPosition().x;
    case NodeProperty::LocalPositionY:
      return node.LocalPosition().y;
    default:
      // LocalPositionZ lands here, and so would a property that is not an axis at all.
      return node.LocalPosition().z;
  }
}

void SetAxis(Node& node, NodeProperty property, float value) {
  // Relies on the order of NodeProperty: the local axes come after the world ones, and within each
  // group X, Y and Z are adjacent. LocalPositionY minus LocalPositionX is 1, which is the y index
  // of the vector.
  bool local = property >= NodeProperty::LocalPositionX;
  int axis = static_cast<int>(property) -
             static_cast<int>(local ? NodeProperty::LocalPositionX : NodeProperty::PositionX);
  // The position is read afresh for each write and one component replaced, so tweens on other axes
  // of the same node, or code that moves it meanwhile, keep their effect.
  Vec3 position = local ? node.LocalPosition() : node.Position();
  position[axis] = value;
  if (local) {
    node.SetLocalPosition(position);
  } else {
    node.SetPosition(position);
  }
}

// How many floats of start, end and change a kind uses. The makers must fill as many end values as
// this returns, or SetChange works on parts that were not given.
int Components(ValueKind kind) {
  switch (kind) {
    case ValueKind::Vec2:
      return 2;
    case ValueKind::Vec3:
    case ValueKind::Euler:
    case ValueKind::Path:
      return 3;
    case ValueKind::Color:
    case ValueKind::Quat:
      return 4;
    default:
      return 1;
  }
}

template <class T>
void Store(float* out, const T& value, int count) {
  for (int i = 0; i < count; ++i) out[i] = value[i];
}

void StoreColor(float* out, const Color& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The change in degrees from one angle to another, brought within a half turn by whole turns. From
// 350 to 10 the plain change is -340, and adding 360 gives 20.
float ShortestChange(float from, float to) {
  float change = std::fmod(to, 360.0f) - from;
  // A half turn is kept as given, whatever rounding did to it.
  while (change > 180.0f + 1e-3f) change -= 360.0f;
  while (change < -180.0f - 1e-3f) change += 360.0f;
  return change;
}

// The node is dereferenced only when target is set, since a target is found through it. With
// neither a target nor a quaternion accessor, the start is no rotation.
Quat StartRotation(TweenCold& cold, const NodeAccess* node, const Node* target) {
  if (target) {
    return node->property == NodeProperty::Rotation ? target->Rotation() : target->LocalRotation();
  }
  if (auto* a = cold.access.Get<detail::Access<Quat>>()) return a->get();
  return kIdentity;
}

// The change from start to end; a relative end is an offset from the start, and a fast Euler
// turn goes the short way round.
void SetChange(const TweenSlot& slot, TweenCold& cold) {
  const int count = Components(slot.kind);
  // A relative turn is left out, so that an offset of 720 degrees stays two full turns instead of
  // shrinking to nothing.
  const bool shortest =
      slot.kind == ValueKind::Euler && cold.rotateMode == RotateMode::Fast && !slot.relative;
  for (int i = 0; i < count; ++i) {
    // Turns the offset into an absolute end in place: start 2 with offset 3 gives end 5 and change
    // 3. Running this twice on the same values would add the start again.
    if (slot.relative) cold.end[i] += cold.start[i];
    cold.change[i] = cold.end[i] - cold.start[i];
    if (shortest) {
      cold.change[i] = ShortestChange(cold.start[i], cold.end[i]);
      // The end is moved to match the shortened change, so start plus change still equals end.
      // Going from 350 to 10 stores an end of 370, not 10.
      cold.end[i] = cold.start[i] + cold.change[i];
    }
  }
}

void ApplyRotation(TweenCold& cold, const NodeAccess* node, Node* target, float eased) {
  // The four floats are in the order w, x, y, z, as ReadStart and the quaternion makers store
  // them.
  Quat from(cold.start[0], cold.start[1], cold.start[2], cold.start[3]);
  Quat to(cold.end[0], cold.end[1], cold.end[2], cold.end[3]);
  // The ends as given: slerp and normalising would leave them off by a bit.
  Quat q = eased == 1.0f ? to : eased == 0.0f ? from : glm::normalize(glm::slerp(from, to, eased));
  if (!target) {
    if (auto* a = cold.access.Get<detail::Access<Quat>>()) a->set(q);
  } else if (node->property == NodeProperty::Rotation) {
    target->SetRotation(q);
  } else {
    target->SetLocalRotation(q);
  }
}

void ApplyCounter(const TweenSlot& slot, TweenCold& cold, float k) {
  auto* a = cold.access.Get<detail::TextAccess>();
  if (!a) return;
  // Rounds to the nearest whole number, where a plain cast would cut 9.7 down to 9. The text is
  // built in the slot's scratch string, which is reused from one update to the next.
  auto number = static_cast<int64_t>(std::nearbyint(detail::ValueAt(slot, cold, 0, k)));
  detail::FormatCounter(cold.extra->scratch, number, cold.extra->thousands);
  a->set(cold.extra->scratch);
}

void ApplyTyping(TweenCold& cold, float eased) {
  auto* a = cold.access.Get<detail::TextAccess>();
  if (!a) return;
  detail::TweenExtra& text = *cold.extra;
  // Progress is measured in visible characters, so tags take no typing time. With 10 characters,
  // an eased value of 0.33 shows 3; the clamp below covers eases that go under 0 or over 1.
  int visible = detail::VisibleLength(text.endText, text.richText);
  int shown =
      std::clamp(static_cast<int>(std::nearbyint(static_cast<float>(visible) * eased)), 0, visible);
  if (shown == visible) {
    a->set(text.endText);  // fully typed: the end text exactly, no old tail behind it
  } else {
    detail::ComposeTyping(text.scratch, text.endText, text.oldText, shown, text.richText);
    a->set(text.scratch);
  }
}

}  // namespace

// Captures where the tween starts and derives its change from that. Returns false when there is
// nothing to animate: the node is gone, or a path has no node. Kinds that read nothing keep the
// start they already have, as a counter does.
bool TweenSystem::ReadStart(TweenSlot& slot) {
  TweenCold& cold = Cold(slot);
  auto* node = cold.access.Get<NodeAccess>();
  Node* target = node ? node->node.Get() : nullptr;
  if (node && !target) return false;
  switch (slot.kind) {
    case ValueKind::Empty:
    case ValueKind::Sequence:
    case ValueKind::Counter:
      break;
    case ValueKind::Float:
      if (target) {
        cold.start[0] = GetAxis(*target, node->property);
      } else if (auto* a = cold.access.Get<detail::Access<float>>()) {
        cold.start[0] = a->get();
      }
      break;
    case ValueKind::Int:
      if (auto* a = cold.access.Get<detail::Access<int>>())
        cold.start[0] = static_cast<float>(a->get());
      break;
    case ValueKind::Vec2:
      if (auto* a = cold.access.Get<detail::Access<Vec2>>()) Store(cold.start, a->get(), 2);
      break;
    case ValueKind::Vec3:
    case ValueKind::Euler:
      if (target) {
        Store(cold.start, GetVec3(*target, node->property), 3);
      } else if (auto* a = cold.access.Get<detail::Access<Vec3>>()) {
        Store(cold.start, a->get(), 3);
      }
      break;
    case ValueKind::Color:
      if (auto* a = cold.access.Get<detail::Access<Color>>()) StoreColor(cold.start, a->get());
      break;
    case ValueKind::Alpha:
      if (auto* a = cold.access.Get<detail::Access<Color>>()) cold.start[0] = a->get().a;
      break;
    case ValueKind::Quat: {
      Quat q = StartRotation(cold, node, target);
      cold.start[0] = q.w;
      cold.start[1] = q.x;
      cold.start[2] = q.y;
      cold.start[3] = q.z;
      break;
    }
    case ValueKind::Path: {
      // Returns before SetChange, because a path is evaluated from its prepared points and not
      // from start and change.
      if (!target) return false;  // paths are made on nodes only
      Vec3 current = GetVec3(*target, node->property);
      detail::PreparePath(ExtraOf(slot), current);
      return true;
    }
    case ValueKind::Typing:
      // The getter is optional for typing, and calling an empty std::function would throw. Without
      // one, oldText stays as it was.
      if (auto* a = cold.access.Get<detail::TextAccess>(); a && a->get) {
        ExtraOf(slot).oldText = a->get();
      }
      return true;
  }
  // Quaternions are blended by slerp between start and end, so a difference per component would
  // mean nothing for them.
  if (slot.kind != ValueKind::Quat) SetChange(slot, cold);
  detail::CopyFirstValue(slot, cold);
  return true;
}

// Moves start and end to where all loops of this tween leave the value, so that another run
// carries on from there. Both shift by the same amount, so the change itself stays valid.
void TweenSystem::ShiftForNextCycle(TweenSlot& slot) {
  switch (slot.kind) {
    case ValueKind::Quat:
    case ValueKind::Path:
    case ValueKind::Typing:
    case ValueKind::Empty:
    case ValueKind::Sequence:
      return;
    default:
      break;
  }
  // Restart ends one change further on, Yoyo only after an odd number of loops, Incremental one
  // change per loop. With start 0, change 5 and 3 incremental loops, the values become 15 and 20.
  float cycles = 1.0f;
  if (slot.loopType == LoopType::Incremental) cycles = static_cast<float>(slot.loops);
  if (slot.loopType == LoopType::Yoyo) cycles = static_cast<float>(slot.loops % 2);
  TweenCold& cold = Cold(slot);
  for (int i = 0; i < Components(slot.kind); ++i) {
    float shift = cold.change[i] * cycles;
    cold.start[i] += shift;
    cold.end[i] += shift;
  }
  detail::CopyFirstValue(slot, cold);
}

void TweenSystem::Apply(TweenSlot& slot) {
  if (slot.kind == ValueKind::Empty || slot.kind == ValueKind::Sequence) return;
  TweenCold& cold = Cold(slot);
  // Two measures are taken: eased drives rotations, paths and typing directly, while k is what
  // ValueAt needs for the kinds stored as separate floats.
  const float eased = detail::EasedFraction(slot, detail::ColdIs{cold});  // quaternions, text
  const float k = detail::Progress(slot, detail::ColdIs{cold});
  auto value = [&](int i) { return detail::ValueAt(slot, cold, i, k); };
  auto* node = cold.access.Get<NodeAccess>();
  Node* target = node ? node->node.Get() : nullptr;
  // A node tween whose node is gone writes nothing; the accessor branches below are for tweens
  // made without a node.
  if (node && !target) return;
  switch (slot.kind) {
    case ValueKind::Float:
      if (target) {
        SetAxis(*target, node->property, value(0));
      } else if (slot.set) {
        slot.set(value(0));
      }
      break;
    case ValueKind::Int:
      if (auto* a = cold.access.Get<detail::Access<int>>()) {
        a->set(static_cast<int>(std::nearbyint(detail::ValueAt(slot, cold, 0, k))));
      }
      break;
    case ValueKind::Vec2:
      if (auto* a = cold.access.Get<detail::Access<Vec2>>()) a->set(Vec2(value(0), value(1)));
      break;
    case ValueKind::Vec3:
    case ValueKind::Euler: {
      Vec3 v(value(0), value(1), value(2));
      if (target) {
        SetVec3(*target, node->property, v);
      } else if (auto* a = cold.access.Get<detail::Access<Vec3>>()) {
        a->set(v);
      }
      break;
    }
    case ValueKind::Color:
      if (auto* a = cold.access.Get<detail::Access<Color>>()) {
        a->set(Color{value(0), value(1), value(2), value(3)});
      }
      break;
    case ValueKind::Alpha:
      if (auto* a = cold.access.Get<detail::Access<Color>>()) {
        // The colour is read again on each update and only its alpha replaced, so red, green and
        // blue can be changed by others while the fade runs.
        Color c = a->get();
        c.a = value(0);
        a->set(c);
      }
      break;
    case ValueKind::Quat:
      ApplyRotation(cold, node, target, eased);
      break;
    case ValueKind::Path: {
      Vec3 point = detail::PathPointAt(*cold.extra, eased);
      if (target) SetVec3(*target, node->property, point);
      break;
    }
    case ValueKind::Counter:
      ApplyCounter(slot, cold, k);
      break;
    case ValueKind::Typing:
      ApplyTyping(cold, eased);
      break;
    default:
      break;
  }
}

}  // namespace engine
