#pragma once

// A component that writes down every 2D collision its node is told about,
// and can act on it (destroy things, change bodies) from inside the callback.

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"

namespace engine::test {

class ContactRecorder2D : public Component {
 public:
  struct Entry {
    std::string other;  // name of the other side's node
    Collision2D collision;
  };

  void OnCollisionEnter2D(const Collision2D& collision) override {
    Node* other = collision.GetNode();
    entries.push_back({other ? other->Name() : std::string("?"), collision});
    if (onEnter) onEnter(collision);
  }

  std::vector<Entry> entries;
  std::function<void(const Collision2D&)> onEnter;
};

// The node's world angle about z, degrees in (-180, 180].
inline float NodeAngle(const Node& node) {
  Vec3 right = node.Rotation() * Vec3(1.0f, 0.0f, 0.0f);
  return glm::degrees(std::atan2(right.y, right.x));
}

// Steps the world one fixed step per frame.
inline void StepFixed(World& world, int steps) {
  for (int i = 0; i < steps; ++i) world.Step(Time::kFixedDelta);
}

}  // namespace engine::test
