/*
 * Finds the other side's nodes through Refs at call time, so a collider destroyed since the
 * contact gives nullptr.
 */
#include "engine/physics3d/collision.h"

#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"

namespace engine {

Node* Collision::GetNode() const {
  Collider* other = collider.Get();
  return other ? &other->GetNode() : nullptr;
}

Node* Collision::BodyNode() const {
  if (Rigidbody* body = rigidbody.Get()) return &body->GetNode();
  return GetNode();
}

}  // namespace engine
