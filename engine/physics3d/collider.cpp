/*
 * Holds the settings of 3D colliders and tells the physics world when they change. Setters store
 * the value and mark the collider dirty through ShapeChanged; a later resolve rebuilds it, with
 * BuildShape supplying the measurements of the concrete type. Several changes before one resolve
 * thus share a rebuild.
 */
#include "engine/physics3d/collider.h"

#include "engine/physics3d/detail/physics3d_internal.h"
#include "engine/scene/component_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider)
ENGINE_REGISTER_COMPONENT(SphereCollider)
ENGINE_REGISTER_COMPONENT(CapsuleCollider)

void Collider::Reflect(Fields& f) {
  f("isTrigger", _isTrigger);
  f("center", _center);
  f("material", _material);
}

void Collider::OnEnable() {
  _physics = &Physics::Of(GetWorld());
  _physics->_impl->Register(*this);
}

void Collider::OnDisable() {
  if (_physics) _physics->_impl->Unregister(*this);
  _physics = nullptr;
}

void Collider::ShapeChanged() {
  // Without a world there is nothing to mark; the fields keep the new values.
  if (_physics) _physics->_impl->MarkDirty(*this);
}

void Collider::SetTrigger(bool trigger) {
  _isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
  _center = center;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  _material = material;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (!_physics || !_binding) return nullptr;
  // Attachments may be out of date after a change, so pending work is resolved before owner is
  // read.
  _physics->_impl->Resolve();
  return _binding->owner ? _binding->owner->rigidbody : nullptr;
}

void BoxCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("size", _size);
}

void BoxCollider::BuildShape(detail::Shapes3D& shapes) const {
  shapes.Box(_size);
}

void BoxCollider::SetSize(const Vec3& size) {
  _size = size;
  ShapeChanged();
}

void SphereCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("radius", _radius);
}

void SphereCollider::BuildShape(detail::Shapes3D& shapes) const {
  shapes.Sphere(_radius);
}

void SphereCollider::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

void CapsuleCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("radius", _radius);
  f("height", _height);
  f("direction", _direction);
}

void CapsuleCollider::BuildShape(detail::Shapes3D& shapes) const {
  // The enum's order is the axis index (X 0, Y 1, Z 2), so reordering it would turn capsules.
  shapes.Capsule(_radius, _height, static_cast<int>(_direction));
}

void CapsuleCollider::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  _height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  _direction = direction;
  ShapeChanged();
}

}  // namespace engine
