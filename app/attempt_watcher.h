#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace washer {

// What one attempt came to, as the player saw it.
struct AttemptResult {
  int attempt = 0;        // 1 for the first attempt of the run
  int levelNumber = 0;    // the level number shown when it started
  std::string levelFile;  // the level template played
  std::string outcome;    // "won", "lost", or "restarted" (given up during play)
  int clothes = 0;        // clothes carried when it ended (into the finish, for a win)
  int multiplier = 0;     // the multiplier paid; 0 when not won
  int gems = 0;           // gems earned: the reward panel's total; 0 when not won
  int64_t frames = 0;     // frames from the start to the screen that ended it
};

// One line of an attempt for the console: level, file, outcome, clothes, multiplier, gems,
// frames.
std::string Describe(const AttemptResult& result);

// Follows the game scene frame by frame and tells when an attempt has ended. An attempt
// starts when play is switched on and ends when the win or the lose screen comes up, or
// when the start screen comes back without either (a restart during play).
class AttemptWatcher {
 public:
  // Call after every World::Step: the attempt that ended in that frame, if one did.
  std::optional<AttemptResult> AfterStep(engine::World& world);

  [[nodiscard]] bool Playing() const { return _playing; }
  // Frames of the attempt under way (0 when none is).
  [[nodiscard]] int64_t FramesPlayed(const engine::World& world) const;

 private:
  bool _playing = false;
  bool _finishing = false;  // play switched off, the outcome not shown yet
  int _attempts = 0;
  AttemptResult _current;
  int64_t _startFrame = 0;
};

}  // namespace washer
