#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Node;
class Collider;
class Rigidbody;

// What a component is told when two solid 3D colliders begin to touch.
// "Other" is what the receiving side touched; a collider without a body has
// an empty rigidbody.
struct Collision {
  Ref<Collider> collider;       // the other side's collider
  Ref<Rigidbody> rigidbody;     // the other side's body
  Ref<Collider> ownCollider;    // the receiving side's collider
  Ref<Rigidbody> ownRigidbody;  // the receiving side's body
  Vec3 point{0.0f};             // where the two touch, world space
  Vec3 normal{0.0f};            // unit; pushes the receiving side away from the other
  Vec3 relativeVelocity{0.0f};  // the other side's velocity minus the receiving side's

  // The other side's collider's node: the node a trigger callback is handed
  // too, so one tag test serves triggers and collisions. nullptr once gone.
  [[nodiscard]] Node* GetNode() const;
  // The other side's body node (the root of a compound body), or its
  // collider's node when it has no body.
  [[nodiscard]] Node* BodyNode() const;
};

}  // namespace engine
