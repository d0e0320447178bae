#pragma once

// A component that writes down every 3D trigger and collision event its node
// is told about, and can act on it from inside the callback.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"

namespace engine::test {

class ContactRecorder3D : public Component {
 public:
  void OnTriggerEnter(Collider& other) override {
    triggers.push_back(other.GetNode().Name());
    if (onTrigger) onTrigger(other);
  }
  void OnCollisionEnter(const Collision& collision) override {
    Node* other = collision.GetNode();
    collisionNames.push_back(other ? other->Name() : std::string("?"));
    collisions.push_back(collision);
    if (onCollision) onCollision(collision);
  }

  std::vector<std::string> triggers;        // the other collider's node, per trigger event
  std::vector<std::string> collisionNames;  // the other side's node, per collision event
  std::vector<Collision> collisions;
  std::function<void(Collider&)> onTrigger;
  std::function<void(const Collision&)> onCollision;
};

// Steps the world one fixed step per frame.
inline void StepFixed(World& world, int steps) {
  for (int i = 0; i < steps; ++i) world.Step(Time::kFixedDelta);
}

// A fixed box collider (no body) named name, centred at position.
inline BoxCollider& MakeBox(World& world, const std::string& name, Vec3 position,
                            Vec3 size = Vec3(1.0f)) {
  Node& node = world.CreateNode(name);
  node.SetPosition(position);
  auto& box = node.AddComponent<BoxCollider>();
  box.SetSize(size);
  return box;
}

// A wide floor whose top is at y = 0.
inline BoxCollider& MakeFloor(World& world) {
  return MakeBox(world, "floor", {0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f});
}

}  // namespace engine::test
