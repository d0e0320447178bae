#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {
class Collider;
class World;
}  // namespace engine

namespace washer {

// A simple player. While an attempt is played it taps when the machine is on the ground or
// falling and the jump a tap would start now clears every saw, spike and kill volume until it
// lands; it also taps when not tapping would soon meet one of them or drop below the
// ground it left. The look-ahead follows the jump's arc through the physics world's
// overlap query, so it sees the level exactly as the game does.
class AutoplayBot {
 public:
  // Whether to tap in the coming frame; call once per frame while play is on.
  bool ShouldTap(engine::World& world);

 private:
  enum class Arc { Lands, Hits, Drops, Flies };
  // Follows the machine's arc from `position` with `velocity` for up to `seconds`.
  Arc Follow(engine::World& world, engine::Vec2 position, engine::Vec2 velocity, float seconds,
             float& when);

  std::vector<engine::Collider*> _found;
  float _floor = 0.0f;  // the lowest ground the machine has stood on
  bool _hasFloor = false;
  int _waited = 0;  // frames on the ground without a safe jump
};

}  // namespace washer
