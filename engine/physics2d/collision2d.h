#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Node;
class Collider2D;
class Rigidbody2D;

// What a component is told when a 2D contact begins. "Other" is what the
// receiving side touched; a collider without a body of its own has an empty
// rigidbody.
struct Collision2D {
  Ref<Collider2D> collider;       // the other side's collider
  Ref<Rigidbody2D> rigidbody;     // the other side's body
  Ref<Collider2D> ownCollider;    // the receiving side's collider
  Ref<Rigidbody2D> ownRigidbody;  // the receiving side's body
  Vec2 point{0.0f};               // where the two touch, world space
  Vec2 normal{0.0f};              // unit; pushes the receiving side away from the other
  Vec2 relativeVelocity{
      0.0f};  // the other side's velocity minus the receiving side's, at the point

  // The other side's collider's node: the node a trigger callback is handed
  // too, so one tag test serves triggers and collisions. nullptr once gone.
  [[nodiscard]] Node* GetNode() const;
  // The other side's body node (the root of a compound body), or its
  // collider's node when it has no body.
  [[nodiscard]] Node* BodyNode() const;
};

}  // namespace engine
