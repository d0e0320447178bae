/*
 * Follows the refs at call time, so a vanished body falls back to the collider's node, a vanished
 * collider to nullptr.
 */
#include "engine/physics2d/collision2d.h"

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {

Node* Collision2D::GetNode() const {
  Collider2D* other = collider.Get();
  return other ? &other->GetNode() : nullptr;
}

Node* Collision2D::BodyNode() const {
  if (Rigidbody2D* body = rigidbody.Get()) return &body->GetNode();
  return GetNode();
}

}  // namespace engine
