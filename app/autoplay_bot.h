#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {
class Collider;
class World;
}  // namespace engine

namespace washer {

class PlayerDice;

// A simple player. While an attempt is played it taps when the machine is on the ground or
// falling and the jump a tap would start now clears every saw, spike and kill volume until it
// lands (with dice, after a drawn few frames while the jump stays safe, so its run changes
// with the seed); it also taps when not tapping would soon meet one of them or drop below the
// ground it left. The look-ahead follows the jump's arc through the physics world's
// overlap query, so it sees the level exactly as the game does.
class AutoplayBot {
 public:
  // Without dice it taps as soon as a jump from the ground is safe.
  explicit AutoplayBot(PlayerDice* dice = nullptr) : _dice(dice) {}
  // Whether to tap in the coming frame; call once per frame while play is on.
  bool ShouldTap(engine::World& world);

 private:
  enum class Arc { Lands, Hits, Drops, Flies };
  // Follows the machine's arc from `position` with `velocity` for up to `seconds`.
  Arc Follow(engine::World& world, engine::Vec2 position, engine::Vec2 velocity, float seconds,
             float& when);

  // On the ground: whether to jump now, given whether the jump is safe.
  bool TapFromGround(bool jumpSafe);

  std::vector<engine::Collider*> _found;
  float _floor = 0.0f;  // the lowest ground the machine has stood on
  bool _hasFloor = false;
  int _waited = 0;  // frames on the ground without a safe jump
  PlayerDice* _dice;
  int _delay = -1;  // frames still to wait with a safe jump from the ground; -1 before drawn
};

}  // namespace washer
