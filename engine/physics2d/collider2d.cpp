/*
 * Ties collider components to the 2D world: enabling one registers it and gives it a binding,
 * disabling one drops that binding, and the setters in between store a value and flag the binding
 * dirty. The fixtures are built later, when the world resolves and calls back into BuildShapes. A
 * setter called while disabled just stores its value, which the next registration picks up.
 */
#include "engine/physics2d/collider2d.h"

#include "engine/physics2d/detail/physics2d_internal.h"
#include "engine/scene/component_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider2D)
ENGINE_REGISTER_COMPONENT(CircleCollider2D)
ENGINE_REGISTER_COMPONENT(EdgeCollider2D)

void Collider2D::Reflect(Fields& f) {
  f("offset", _offset);
  f("material", _material);
}

void Collider2D::OnEnable() {
  _physics = &Physics2D::Of(GetWorld());
  _physics->_impl->Register(*this);
}

void Collider2D::OnDisable() {
  if (_physics) _physics->_impl->Unregister(*this);
  _physics = nullptr;
}

void Collider2D::ShapeChanged() {
  if (_physics) _physics->_impl->MarkDirty(*this);
}

void Collider2D::SetOffset(const Vec2& offset) {
  _offset = offset;
  ShapeChanged();
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& material) {
  _material = material;
  ShapeChanged();
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  if (!_physics || !_binding) return nullptr;
  // Resolve first, because the owner is assigned when pending attachments are built; without it a
  // collider enabled this frame would report no body.
  _physics->_impl->Resolve();
  return _binding->owner ? _binding->owner->rigidbody : nullptr;
}

void BoxCollider2D::Reflect(Fields& f) {
  Collider2D::Reflect(f);
  f("size", _size);
}

void BoxCollider2D::BuildShapes(detail::Shapes2D& shapes) const {
  shapes.AddBox(Offset(), _size);
}

void BoxCollider2D::SetSize(const Vec2& size) {
  _size = size;
  ShapeChanged();
}

void CircleCollider2D::Reflect(Fields& f) {
  Collider2D::Reflect(f);
  f("radius", _radius);
}

void CircleCollider2D::BuildShapes(detail::Shapes2D& shapes) const {
  shapes.AddCircle(Offset(), _radius);
}

void CircleCollider2D::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

void EdgeCollider2D::Reflect(Fields& f) {
  Collider2D::Reflect(f);
  f("points", _points);
}

void EdgeCollider2D::BuildShapes(detail::Shapes2D& shapes) const {
  shapes.AddLine(Offset(), _points);
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
  _points = std::move(points);
  ShapeChanged();
}

}  // namespace engine
