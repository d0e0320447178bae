#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/enum_names.h"
#include "engine/scene/fields.h"

namespace engine {

class Physics2D;

namespace detail {
struct Body2DBinding;
}  // namespace detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
ENGINE_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)

// A body of the 2D world on its node: the node's x and y follow the body after
// every step and its rotation becomes the body's angle about z (z is kept).
// Code that moves the node moves the body too. The colliders of the node and of
// its descendants (up to another Rigidbody2D) are its shapes.
//
// Angles are degrees, counter-clockwise positive; the body's rotation keeps
// counting past a full turn. Bodies never sleep.
class Rigidbody2D final : public Component {
 public:
  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  [[nodiscard]] RigidbodyType2D BodyType() const { return _bodyType; }
  void SetBodyType(RigidbodyType2D type);
  [[nodiscard]] float Mass() const { return _mass; }
  void SetMass(float mass);
  [[nodiscard]] float GravityScale() const { return _gravityScale; }
  void SetGravityScale(float scale);
  [[nodiscard]] float LinearDrag() const { return _linearDrag; }
  void SetLinearDrag(float drag);
  [[nodiscard]] float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);

  // While frozen, contacts and angular velocity do not turn the body;
  // MoveRotation, SetRotation and code that turns the node still do.
  [[nodiscard]] bool FreezeRotation() const { return _freezeRotation; }
  void SetFreezeRotation(bool freeze);

  [[nodiscard]] Vec2 Velocity() const;
  // Replaces the velocity (units per second); it does not add to it.
  void SetVelocity(const Vec2& velocity);
  // Degrees per second, counter-clockwise positive.
  [[nodiscard]] float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  [[nodiscard]] Vec2 Position() const;
  // The body's angle in degrees; after MoveRotation or SetRotation exactly the value given.
  [[nodiscard]] float Rotation() const;
  // Puts the body at the angle at once (and the node at the next step).
  void SetRotation(float degrees);
  // Turns the body to the angle during the next physics step, sweeping through
  // the angles between so that contacts on the way are found; its angular
  // velocity is as before once the step is over.
  void MoveRotation(float degrees);

  // True while the body touches any other collider, on any layer.
  [[nodiscard]] bool IsTouching() const;

 private:
  friend class Physics2D;

  RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
  float _mass = 1.0f;
  float _gravityScale = 1.0f;
  float _linearDrag = 0.0f;
  float _angularDrag = 0.05f;
  bool _freezeRotation = false;

  // Motion kept while the node is inactive (no body exists then; position and
  // rotation are the node's).
  Vec2 _velocity{0.0f};
  float _angularVelocity = 0.0f;

  Physics2D* _physics = nullptr;
  detail::Body2DBinding* _binding = nullptr;
};

}  // namespace engine
