#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>

#include "app/player_models.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics_world.h"
#include "game/flow/game_controller.h"
#include "game/machine/obstacles.h"
#include "game/machine/washing_machine_controller.h"

namespace washer {
namespace {

constexpr float kStep = 1.0f / 60.0f;
// How far around the machine's centre a hazard counts as touching it.
constexpr float kReach = 0.75f;
// How far ahead a jump is followed, and how soon a fall must be met.
constexpr float kJumpHorizon = 1.6f;
constexpr float kFallHorizon = 0.3f;
// Below the lowest ground stood on by this much the machine is falling into a gap.
constexpr float kDropDepth = 1.0f;
// Frames to wait on the ground for a moving hazard to clear before jumping anyway.
constexpr int kPatience = 90;
// The most frames the seeded bot lets pass, once a jump from the ground is safe, before it jumps.
// Kept short: moving saws, which the look-ahead sees only where they are now, punish more.
constexpr int kMostDelay = 2;

bool IsHazard(const engine::Node& node) {
  return node.GetComponentInParent<game::CircularSaw>() ||
         node.GetComponentInParent<game::Spikes>() || node.GetComponentInParent<game::Destroyer>();
}

bool IsUnder(const engine::Node& node, const engine::Node& root) {
  for (const engine::Node* at = &node; at; at = at->Parent()) {
    if (at == &root) return true;
  }
  return false;
}

}  // namespace

AutoplayBot::Arc AutoplayBot::Follow(engine::World& world, engine::Vec2 position,
                                     engine::Vec2 velocity, float seconds, float& when) {
  game::WashingMachineController* machine = game::GameController::Instance()->WashingMachine();
  const engine::Node* self = machine->machine.Get();
  const engine::Rigidbody2D& body = *machine->machineRigidbody;
  const engine::Vec2 gravity = engine::Physics2D::Of(world).Gravity() * body.GravityScale();
  engine::Physics& physics = engine::Physics::Of(world);
  const bool rising = velocity.y > 0.0f;
  for (float t = kStep; t <= seconds; t += kStep) {
    velocity += gravity * kStep;
    velocity.y = std::max(velocity.y, machine->MaxGravityVelocity());
    position += velocity * kStep;
    when = t;
    if (_hasFloor && position.y < _floor - kDropDepth) return Arc::Drops;
    physics.OverlapSphere(engine::Vec3(position.x, position.y, 0.0f), kReach,
                          engine::Physics::kAllLayers, _found);
    bool ground = false;
    for (engine::Collider* collider : _found) {
      const engine::Node& node = collider->GetNode();
      if (self && IsUnder(node, *self)) continue;
      if (IsHazard(node)) return Arc::Hits;
      if (!collider->IsTrigger() && node.GetComponent<engine::Collider2D>()) ground = true;
    }
    // Ground met on the way down (or after the first moments of a jump) is a landing.
    if (ground && (velocity.y <= 0.0f || (!rising && t > 0.1f))) return Arc::Lands;
  }
  return Arc::Flies;
}

bool AutoplayBot::TapFromGround(bool jumpSafe) {
  if (jumpSafe) {
    if (_delay < 0) {
      _delay = _dice ? static_cast<int>(_dice->Uniform(0.0f, kMostDelay + 0.999f)) : 0;
    }
    if (_delay > 0) {
      --_delay;
      return false;
    }
  }
  if (jumpSafe || ++_waited > kPatience) {
    _waited = 0;
    _delay = -1;
    return true;
  }
  return false;
}

bool AutoplayBot::ShouldTap(engine::World& world) {
  game::GameController* game = game::GameController::Instance();
  game::WashingMachineController* machine = game ? game->WashingMachine() : nullptr;
  if (!machine || !machine->machineRigidbody || !machine->CanMove()) return false;
  const engine::Rigidbody2D& body = *machine->machineRigidbody;
  const engine::Vec2 position = body.Position();
  const engine::Vec2 velocity = body.Velocity();
  const bool onGround = body.IsTouching() && std::abs(velocity.y) < 0.5f;
  if (onGround && (!_hasFloor || position.y < _floor)) {
    _floor = position.y;
    _hasFloor = true;
  }
  if (!onGround && velocity.y > 0.0f) return false;  // still rising from the last tap

  float jumpWhen = 0.0f;
  const Arc jumpArc = Follow(world, position, machine->TapVelocity(), kJumpHorizon, jumpWhen);
  const bool jumpSafe = jumpArc == Arc::Lands || jumpArc == Arc::Flies;

  if (onGround) return TapFromGround(jumpSafe);
  _waited = 0;
  _delay = -1;
  float fallWhen = 0.0f;
  const Arc fallArc = Follow(world, position, velocity, kFallHorizon, fallWhen);
  if (fallArc == Arc::Hits || fallArc == Arc::Drops) {
    // Meeting trouble either way: jump if the jump meets it later than the fall does.
    return jumpSafe || jumpWhen > fallWhen;
  }
  return false;
}

}  // namespace washer
