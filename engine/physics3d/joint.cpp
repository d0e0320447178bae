/*
 * Offers the joint's settings as scene fields and enrols the component with its world's physics
 * while it is enabled; the constraint itself is made later, in SyncJoints.
 */
#include "engine/physics3d/joint.h"

#include "engine/core/node.h"
#include "engine/physics3d/detail/physics3d_internal.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Joint)

void Joint::Reflect(Fields& f) {
  f("connectedBody", connectedBody);
  f("anchor", anchor);
  f("kind", kind);
  f("axis", axis);
  f("swingSpan", swingSpan);
  f("twistSpan", twistSpan);
}

void Joint::OnEnable() {
  _physics = &Physics::Of(GetWorld());
  _physics->_impl->Register(*this);
}

void Joint::OnDisable() {
  if (_physics) _physics->_impl->Unregister(*this);
  _physics = nullptr;
}

bool Joint::IsHolding() const {
  // A binding exists from OnEnable on, but carries a constraint only after a step found both
  // bodies dynamic.
  return _binding && _binding->constraint != nullptr;
}

}  // namespace engine
