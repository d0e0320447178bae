/*
 * Turns the game's play flag and end screens into one AttemptResult per attempt. AfterStep has two
 * states. While idle it waits for CanPlay and opens a fresh _current; while playing it keeps the
 * clothes count up to date and looks for an ending, then returns a filled-in copy and goes idle
 * again. What it knows between calls is held in the watcher's own members.
 */
#include "app/attempt_watcher.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/finish/victory_zone.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/stored_progress.h"
#include "game/ui/ui_controller.h"

namespace washer {

std::string Describe(const AttemptResult& result) {
  return fmt::format("attempt {}: level {} ({}): {}, {} clothes, x{}, {} gems, {} frames",
                     result.attempt, result.levelNumber, result.levelFile, result.outcome,
                     result.clothes, result.multiplier, result.gems, result.frames);
}

int64_t AttemptWatcher::FramesPlayed(const engine::World& world) const {
  return _playing ? world.GetTime().FrameCount() - _startFrame : 0;
}

std::optional<AttemptResult> AttemptWatcher::AfterStep(engine::World& world) {
  game::GameController* game = game::GameController::Instance();
  game::UIController* hud = game ? game->UIController() : nullptr;
  if (!hud) {
    // Without the HUD there is nothing to read an outcome from, so an attempt under way is dropped
    // with no result. Its number stays used, and the next one gets the number after it.
    _playing = _finishing = false;
    return std::nullopt;
  }
  const int64_t frame = world.GetTime().FrameCount();

  if (!_playing) {
    if (!game::GameController::CanPlay) return std::nullopt;
    _playing = true;
    _finishing = false;
    _startFrame = frame;
    _current = AttemptResult{};
    _current.attempt = ++_attempts;
    _current.levelNumber = game::StoredLevelNumber();
    if (game::LevelController* levels = game->LevelController()) {
      _current.levelFile = levels->CurrentLevelName();
    }
    return std::nullopt;
  }

  // The clothes carried are those of the moment play stops: the finish turns them into the
  // pile, a loss leaves them where they were.
  if (game::GameController::CanPlay) {
    _current.clothes = hud->ClothCollected();
  } else {
    _finishing = true;
  }
  const bool won = hud->WinScreenEnabled();
  const bool lost = hud->LoseScreenEnabled();
  // The start screen ends an attempt only once play has been seen off during it.
  const bool restarted = _finishing && hud->StartScreenEnabled();
  if (!won && !lost && !restarted) return std::nullopt;

  AttemptResult result = _current;
  result.frames = frame - _startFrame;
  // A win takes precedence if both end screens are up.
  if (won) {
    result.outcome = "won";
    result.gems = hud->Earned();
    game::LevelSettings* settings =
        game->LevelController() ? game->LevelController()->CurrentSettings() : nullptr;
    // Should a link to the zone be missing, the win still counts and the multiplier stays 0.
    if (game::VictoryZone* zone = settings ? settings->VictoryZone() : nullptr) {
      result.multiplier = zone->Multiplier();
    }
  } else {
    result.outcome = lost ? "lost" : "restarted";
  }
  _playing = _finishing = false;
  return result;
}

}  // namespace washer
