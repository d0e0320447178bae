#include "engine/physics3d/rigidbody.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/physics3d/detail/physics3d_internal.h"
#include "engine/scene/component_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody)

using detail::FromLibrary;
using detail::ToLibrary;

void Rigidbody::Reflect(Fields& f) {
  f("mass", _mass);
  f("drag", _drag);
  f("angularDrag", _angularDrag);
  f("useGravity", _useGravity);
  f("isKinematic", _isKinematic);
}

void Rigidbody::OnEnable() {
  _physics = &Physics::Of(GetWorld());
  _physics->_impl->Register(*this);
}

void Rigidbody::OnDisable() {
  if (_physics) _physics->_impl->Unregister(*this);
  _physics = nullptr;
}

void Rigidbody::SetMass(float mass) {
  _mass = mass;
  if (_physics) _physics->_impl->MarkDirty(*this);
}

void Rigidbody::SetDrag(float drag) {
  _drag = drag;
  if (_binding && _binding->body) {
    _binding->body->setDamping(std::clamp(_drag, 0.0f, 1.0f), std::clamp(_angularDrag, 0.0f, 1.0f));
  }
}

void Rigidbody::SetAngularDrag(float drag) {
  _angularDrag = drag;
  SetDrag(_drag);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  _useGravity = useGravity;
  if (_binding && _binding->body) _physics->_impl->ApplyGravity(*_binding);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (_isKinematic == kinematic) return;
  if (_binding) {
    // A different kind of library object: take the body out and put it back.
    Physics::Impl& impl = *_physics->_impl;
    impl.Unregister(*this);
    _isKinematic = kinematic;
    if (kinematic) {  // it moves with its node now; its own motion is over
      _velocity = Vec3(0.0f);
      _angularVelocity = Vec3(0.0f);
    }
    impl.Register(*this);
    return;
  }
  _isKinematic = kinematic;
}

Vec3 Rigidbody::Velocity() const {
  if (_binding && _binding->body) return FromLibrary(_binding->body->getLinearVelocity());
  return _velocity;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
  _velocity = velocity;
  if (_binding && _binding->body) _binding->body->setLinearVelocity(ToLibrary(velocity));
}

Vec3 Rigidbody::AngularVelocity() const {
  if (_binding && _binding->body)
    return glm::degrees(FromLibrary(_binding->body->getAngularVelocity()));
  return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  _angularVelocity = degreesPerSecond;
  if (_binding && _binding->body) {
    _binding->body->setAngularVelocity(ToLibrary(glm::radians(degreesPerSecond)));
  }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!_binding || !_binding->body) return;
  btRigidBody& body = *_binding->body;
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(ToLibrary(force));
      break;
    case ForceMode::Acceleration:
      body.applyCentralForce(ToLibrary(force * std::max(_mass, 1e-4f)));
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(ToLibrary(force));
      break;
    case ForceMode::VelocityChange:
      body.setLinearVelocity(body.getLinearVelocity() + ToLibrary(force));
      break;
  }
}

Vec3 Rigidbody::Position() const {
  if (_binding && _binding->body)
    return FromLibrary(_binding->body->getWorldTransform().getOrigin());
  return GetNode().Position();
}

}  // namespace engine
