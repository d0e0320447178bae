/*
 * Keeps one 2D body's settings and motion in plain fields and passes changes on to a library body
 * while one is bound. Setters store the value first and touch the library only when _binding is
 * set, so they work on an inactive node too. Getters of motion ask the library body when it is
 * bound, because the stored velocities are not refreshed by these methods as the simulation runs.
 * OnEnable must come before anything that uses _physics.
 */
#include "engine/physics2d/rigidbody2d.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/physics2d/detail/physics2d_internal.h"
#include "engine/scene/component_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody2D)

void Rigidbody2D::Reflect(Fields& f) {
  f("bodyType", _bodyType);
  f("mass", _mass);
  f("gravityScale", _gravityScale);
  f("linearDrag", _linearDrag);
  f("angularDrag", _angularDrag);
  f("freezeRotation", _freezeRotation);
}

void Rigidbody2D::OnEnable() {
  _physics = &Physics2D::Of(GetWorld());
  _physics->_impl->Register(*this);
}

void Rigidbody2D::OnDisable() {
  // Unregister needs the world pointer, so it is cleared only afterwards.
  if (_physics) _physics->_impl->Unregister(*this);
  _physics = nullptr;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  _bodyType = type;
  if (!_binding) return;
  b2BodyType library = type == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                       : type == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                            : b2_staticBody;
  _binding->body->SetType(library);
  // The library recomputes mass from the shapes when the type changes, so the component's mass
  // must be put back.
  _physics->_impl->ApplyMass(*_binding);
}

void Rigidbody2D::SetMass(float mass) {
  _mass = mass;
  if (_binding) _physics->_impl->ApplyMass(*_binding);
}

void Rigidbody2D::SetGravityScale(float scale) {
  _gravityScale = scale;
  if (_binding) _binding->body->SetGravityScale(scale);
}

void Rigidbody2D::SetLinearDrag(float drag) {
  _linearDrag = drag;
  // The field keeps the raw value: a drag of -1 reads back as -1 while the body gets 0.
  if (_binding) _binding->body->SetLinearDamping(std::max(drag, 0.0f));
}

void Rigidbody2D::SetAngularDrag(float drag) {
  _angularDrag = drag;
  if (_binding) _binding->body->SetAngularDamping(std::max(drag, 0.0f));
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  _freezeRotation = freeze;
  if (freeze) _angularVelocity = 0.0f;
  if (!_binding) return;
  _binding->body->SetFixedRotation(freeze);  // also stops the spin
  _physics->_impl->ApplyMass(*_binding);
}

Vec2 Rigidbody2D::Velocity() const {
  if (!_binding) return _velocity;
  b2Vec2 velocity = _binding->body->GetLinearVelocity();
  return {velocity.x, velocity.y};
}

void Rigidbody2D::SetVelocity(const Vec2& velocity) {
  _velocity = velocity;
  if (_binding) _binding->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::AngularVelocity() const {
  if (!_binding) return _angularVelocity;
  return glm::degrees(_binding->body->GetAngularVelocity());
}

// While frozen, a request for 90 is stored as 0, so unfreezing later does not bring it back.
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  // The library would still turn a fixed-rotation body that is given a spin.
  _angularVelocity = _freezeRotation ? 0.0f : degreesPerSecond;
  if (_binding) _binding->body->SetAngularVelocity(glm::radians(_angularVelocity));
}

Vec2 Rigidbody2D::Position() const {
  if (!_binding) {
    Vec3 position = GetNode().Position();
    return {position.x, position.y};
  }
  b2Vec2 position = _binding->body->GetPosition();
  return {position.x, position.y};
}

float Rigidbody2D::Rotation() const {
  if (!_binding) return detail::NodeAngleDegrees(GetNode());
  float radians = _binding->body->GetAngle();
  // Converting to radians and back can lose the last digits, so the given degrees are returned
  // while the body's angle is still bit for bit the one set. Any turn since then falls through to
  // the conversion.
  if (_binding->hasExactAngle && radians == _binding->exactRadians) return _binding->exactDegrees;
  return glm::degrees(radians);
}

void Rigidbody2D::SetRotation(float degrees) {
  Node& node = GetNode();
  node.SetRotation(QuatFromZ(degrees));
  if (!_binding) return;
  float radians = glm::radians(degrees);
  Vec3 position = node.Position();  // where code may have just put the node
  _binding->body->SetTransform(b2Vec2(position.x, position.y), radians);
  _binding->hasExactAngle = true;
  _binding->exactRadians = radians;
  _binding->exactDegrees = degrees;
  // Drops an earlier MoveRotation, which would otherwise still be waiting to turn the body.
  _binding->moveRotationPending = false;
  _binding->lastMatrix = node.LocalToWorld();
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!_binding) {
    GetNode().SetRotation(QuatFromZ(degrees));
    return;
  }
  // Only the last request before a step counts: 30 then 45 leaves 45.
  _binding->moveRotationPending = true;
  _binding->moveRotationDegrees = degrees;
}

bool Rigidbody2D::IsTouching() const {
  if (!_binding) return false;
  for (const b2ContactEdge* edge = _binding->body->GetContactList(); edge; edge = edge->next) {
    // The library lists a contact once bounding boxes overlap, so the shapes themselves may still
    // be apart.
    if (edge->contact->IsTouching()) return true;
  }
  return false;
}

}  // namespace engine
