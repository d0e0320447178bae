#include "app/player_models.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics_world.h"
#include "game/flow/game_controller.h"
#include "game/machine/obstacles.h"
#include "game/machine/washing_machine_controller.h"

namespace washer {
namespace {

constexpr float kFramesPerSecond = 60.0f;
// How far ahead of the machine a saw or spikes catch the reactive player's eye.
constexpr float kSight = 2.5f;
// Standing on the ground with nothing decided for this long, the reactive player looks again.
constexpr int64_t kLookAgain = 30;
// The spacing of the points looked at ahead, and their reach.
constexpr float kLookStep = 0.5f;

int64_t Frames(float seconds) {
  return static_cast<int64_t>(std::lround(seconds * kFramesPerSecond));
}

}  // namespace

float PlayerDice::Uniform(float low, float high) {
  // 24 bits of the engine's output, so the draw is the same whatever the standard library.
  const float unit = static_cast<float>(_engine() >> 8) / static_cast<float>(1 << 24);
  return low + (high - low) * unit;
}

const std::vector<std::string>& PlayerModelNames() {
  static const std::vector<std::string> names{"perfect", "eager", "steady", "hesitant", "reactive"};
  return names;
}

std::unique_ptr<Player> MakePlayer(const std::string& model, unsigned seed) {
  if (model == "perfect") return std::make_unique<PerfectPlayer>(seed);
  if (model == "eager") return std::make_unique<RhythmTapper>(0.4f, 0.9f, seed);
  if (model == "steady") return std::make_unique<RhythmTapper>(0.85f, 1.15f, seed);
  if (model == "hesitant") return std::make_unique<RhythmTapper>(0.6f, 1.2f, seed);
  if (model == "reactive") return std::make_unique<ReactiveTapper>(seed);
  return nullptr;
}

RhythmTapper::RhythmTapper(float shortest, float longest, unsigned seed)
    : _dice(seed), _shortest(shortest), _longest(longest) {
  _nextTap = DrawPause();
}

int64_t RhythmTapper::DrawPause() {
  return std::max<int64_t>(1, Frames(_dice.Uniform(_shortest, _longest)));
}

void RhythmTapper::NewAttempt() {
  _frame = 0;
  _nextTap = DrawPause();
}

bool RhythmTapper::Tick() {
  if (++_frame < _nextTap) return false;
  _nextTap = _frame + DrawPause();
  return true;
}

void ReactiveTapper::NewAttempt() {
  _frame = 0;
  _tapAt = -1;
  _lastCue = 0;
  _wasOnGround = false;
  _seen.clear();
}

bool ReactiveTapper::React(bool cue) {
  ++_frame;
  if (cue) {
    ++_cues;
    _lastCue = _frame;
    if (_dice.Chance(kMissChance)) {
      ++_missed;
    } else {
      const int64_t at = _frame + Frames(_dice.Uniform(kShortestReaction, kLongestReaction));
      if (_tapAt < 0 || at < _tapAt) _tapAt = at;
    }
  }
  if (_tapAt != _frame) return false;
  _tapAt = -1;
  return true;
}

bool ReactiveTapper::SeesHazardAhead(engine::World& world, engine::Vec2 machine) {
  // Looks along the way ahead at the machine's height and at the ground's, so a wide hazard is
  // seen by its near edge.
  engine::Physics& physics = engine::Physics::Of(world);
  bool seen = false;
  for (float ahead = kLookStep; ahead <= kSight; ahead += kLookStep) {
    for (const float y : {machine.y, _ground}) {
      physics.OverlapSphere(engine::Vec3(machine.x + ahead, y, 0.0f), kLookStep,
                            engine::Physics::kAllLayers, _found);
      for (engine::Collider* collider : _found) {
        const engine::Node& node = collider->GetNode();
        const engine::Component* hazard = node.GetComponentInParent<game::CircularSaw>();
        if (!hazard) hazard = node.GetComponentInParent<game::Spikes>();
        if (hazard && _seen.insert(&hazard->GetNode()).second) seen = true;
      }
    }
  }
  return seen;
}

bool ReactiveTapper::ShouldTap(engine::World& world) {
  game::GameController* game = game::GameController::Instance();
  game::WashingMachineController* machine = game ? game->WashingMachine() : nullptr;
  if (!machine || !machine->machineRigidbody) return React(false);
  const engine::Rigidbody2D& body = *machine->machineRigidbody;
  const bool onGround = body.IsTouching() && std::abs(body.Velocity().y) < 0.5f;
  const bool landed = onGround && !_wasOnGround;
  _wasOnGround = onGround;
  const bool standing = onGround && _tapAt < 0 && _frame + 1 - _lastCue >= kLookAgain;
  if (onGround) _ground = body.Position().y;
  const bool hazard = SeesHazardAhead(world, body.Position());
  const bool tap = React(landed || standing || hazard);
  // After each tap the way ahead is looked at afresh: a hazard still there calls for another.
  if (tap) _seen.clear();
  return tap;
}

}  // namespace washer
