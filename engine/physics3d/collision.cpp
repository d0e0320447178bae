#include "engine/physics3d/collision.h"

#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"

namespace engine {

Node* Collision::GetNode() const {
  if (Rigidbody* body = rigidbody.Get()) return &body->GetNode();
  if (Collider* other = collider.Get()) return &other->GetNode();
  return nullptr;
}

}  // namespace engine
