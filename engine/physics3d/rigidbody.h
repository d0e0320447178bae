#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/enum_names.h"
#include "engine/scene/fields.h"

namespace engine {

class Physics;

namespace detail {
struct BodyBinding;
}  // namespace detail

// How AddForce acts: a force over the next step (Force: newtons, Acceleration:
// ignores mass), or a kick now (Impulse: changes momentum, VelocityChange:
// changes velocity whatever the mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
ENGINE_ENUM(ForceMode, Force, Acceleration, Impulse, VelocityChange)

// A 3D body on its node. The colliders of the node and of its descendants (up
// to another Rigidbody) move with it. A dynamic body moves its node after every
// step (code that moves the node moves the body along, keeping its velocity); a
// kinematic body follows its node and pushes dynamic bodies without being
// pushed. Either kind raises trigger and collision events against fixed
// colliders. It can be added at run time to a node that already has colliders.
//
// Angular velocities are degrees per second. Bodies never sleep.
class Rigidbody final : public Component {
 public:
  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  [[nodiscard]] float Mass() const { return _mass; }
  void SetMass(float mass);
  [[nodiscard]] float Drag() const { return _drag; }
  void SetDrag(float drag);
  [[nodiscard]] float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  [[nodiscard]] bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);
  [[nodiscard]] bool IsKinematic() const { return _isKinematic; }
  void SetKinematic(bool kinematic);

  // A kinematic body reports the velocity last set on it (it moves with its node).
  [[nodiscard]] Vec3 Velocity() const;
  // Replaces the velocity; a kinematic body keeps it for when it turns dynamic.
  void SetVelocity(const Vec3& velocity);
  [[nodiscard]] Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);
  // Acts on a dynamic body at its node's origin; a kinematic or inactive body ignores it.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

  [[nodiscard]] Vec3 Position() const;

 private:
  friend class Physics;

  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;

  // Motion kept while no library body exists (inactive, or kinematic).
  Vec3 _velocity{0.0f};
  Vec3 _angularVelocity{0.0f};

  Physics* _physics = nullptr;
  detail::BodyBinding* _binding = nullptr;
};

}  // namespace engine
