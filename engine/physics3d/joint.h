#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/enum_names.h"

namespace engine {

class Physics;
class Rigidbody;

namespace detail {
struct JointBinding;
}  // namespace detail

// BallSocket: the two bodies share the anchor point and turn freely about it.
// ConeTwist: the same, with the connected body's swing about the anchor kept within a cone
// of swingSpan degrees around `axis`, and its twist about `axis` within twistSpan degrees.
enum class JointKind { BallSocket, ConeTwist };
ENGINE_ENUM(JointKind, BallSocket, ConeTwist)

// Holds the Rigidbody on its node to connectedBody at an anchor (in this node's own space),
// so that a jointed figure such as a rag doll hangs together. It acts while both bodies are
// dynamic; while either is kinematic (or off) the joint waits, and takes hold again, at
// the bodies' poses of that moment, once both are dynamic. Bodies it joins do not collide
// with each other.
class Joint final : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0.0f};
  JointKind kind = JointKind::BallSocket;
  Vec3 axis{1.0f, 0.0f, 0.0f};  // in this node's own space
  float swingSpan = 45.0f;      // degrees
  float twistSpan = 30.0f;      // degrees

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  // Both bodies are dynamic and the joint holds them (as of the last physics step).
  [[nodiscard]] bool IsHolding() const;

 private:
  friend class Physics;
  Physics* _physics = nullptr;
  detail::JointBinding* _binding = nullptr;
};

}  // namespace engine
