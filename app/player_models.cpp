#include "app/player_models.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics2d/rigidbody2d.h"
#include "game/flow/game_controller.h"
#include "game/machine/obstacles.h"
#include "game/machine/washing_machine_controller.h"

namespace washer {
namespace {

constexpr float kFramesPerSecond = 60.0f;
// How far ahead of the machine a saw or spikes catch the reactive player's eye.
constexpr float kSight = 2.0f;
// Standing on the ground with nothing decided for this long, the reactive player looks again.
constexpr int64_t kLookAgain = 30;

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

bool ReactiveTapper::SeesHazardAhead(engine::World& world, float machineX) {
  bool seen = false;
  auto look = [&](const engine::Node& node) {
    const float ahead = node.Position().x - machineX;
    if (ahead > 0.0f && ahead <= kSight && _seen.insert(&node).second) seen = true;
  };
  for (engine::Node* root : world.Roots()) {
    for (const auto* saw : root->GetComponentsInChildren<game::CircularSaw>()) {
      look(saw->GetNode());
    }
    for (const auto* spikes : root->GetComponentsInChildren<game::Spikes>()) {
      look(spikes->GetNode());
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
  const bool hazard = SeesHazardAhead(world, body.Position().x);
  return React(landed || standing || hazard);
}

}  // namespace washer
