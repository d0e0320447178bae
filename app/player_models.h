#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/autoplay_bot.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
class Node;
class World;
}  // namespace engine

namespace washer {

// A player's own seeded draws, apart from the game's random, so a player's choices leave the
// game's own draws as they were.
class PlayerDice {
 public:
  explicit PlayerDice(unsigned seed) : _engine(seed) {}
  // From `low` to `high`; the same on every platform for a seed.
  float Uniform(float low, float high);
  bool Chance(float probability) { return Uniform(0.0f, 1.0f) < probability; }

 private:
  std::mt19937 _engine;
};

// Someone playing an attempt: asked once per frame while play is on whether to tap.
class Player {
 public:
  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  virtual ~Player() = default;
  // Whether to tap in the coming frame.
  virtual bool ShouldTap(engine::World& world) = 0;
  // The attempt under way has ended; the next frame asked about is the next attempt's first.
  virtual void NewAttempt() = 0;
};

// The models --player takes, the look-ahead bot first.
const std::vector<std::string>& PlayerModelNames();
// The player of that name, seeded; null for a name not in PlayerModelNames().
std::unique_ptr<Player> MakePlayer(const std::string& model, unsigned seed);

// The look-ahead bot; the seed picks when it taps within a safe jump's window.
class PerfectPlayer final : public Player {
 public:
  explicit PerfectPlayer(unsigned seed) : _dice(seed), _bot(&_dice) {}
  bool ShouldTap(engine::World& world) override { return _bot.ShouldTap(world); }
  void NewAttempt() override { _bot = AutoplayBot(&_dice); }

 private:
  PlayerDice _dice;
  AutoplayBot _bot;
};

// Taps a rhythm and looks at nothing: each pause between taps (and before the first) is drawn
// from shortest..longest seconds.
class RhythmTapper final : public Player {
 public:
  RhythmTapper(float shortest, float longest, unsigned seed);
  bool ShouldTap(engine::World& /*world*/) override { return Tick(); }
  void NewAttempt() override;
  // One frame of the rhythm: whether it taps in it.
  bool Tick();

 private:
  [[nodiscard]] int64_t DrawPause();

  PlayerDice _dice;
  float _shortest;
  float _longest;
  int64_t _frame = 0;
  int64_t _nextTap = 0;
};

// Taps on seeing the machine land (or stand still) and on seeing a saw or spikes come within
// 2.5 units ahead (looked at afresh after each tap, so a hazard still ahead gets a second tap
// in the air), a human reaction time later; now and then it misses what it saw.
class ReactiveTapper final : public Player {
 public:
  static constexpr float kShortestReaction = 0.18f;
  static constexpr float kLongestReaction = 0.30f;
  static constexpr float kMissChance = 0.12f;

  explicit ReactiveTapper(unsigned seed) : _dice(seed) {}
  bool ShouldTap(engine::World& world) override;
  void NewAttempt() override;
  // One frame: `cue` when something to react to was seen in it; whether it taps in it.
  bool React(bool cue);
  [[nodiscard]] int Cues() const { return _cues; }
  [[nodiscard]] int Missed() const { return _missed; }

 private:
  [[nodiscard]] bool SeesHazardAhead(engine::World& world, engine::Vec2 machine);

  PlayerDice _dice;
  int64_t _frame = 0;
  int64_t _tapAt = -1;  // the frame of the tap decided on; -1 for none
  int64_t _lastCue = 0;
  bool _wasOnGround = false;
  float _ground = 0.0f;  // the height the machine last stood at
  std::vector<engine::Collider*> _found;
  std::unordered_set<const engine::Node*> _seen;  // hazards already reacted to this attempt
  int _cues = 0;
  int _missed = 0;
};

}  // namespace washer
