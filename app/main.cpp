#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/level_check.h"
#include "app/options.h"
#include "app/play.h"
#include "app/startup.h"
#include "app/windowed.h"
#include "engine/core/core.h"
#include "game/flow/level_controller.h"

int main(int argc, char** argv) {
  washer::CommandLine line = washer::ReadCommandLine(std::vector<std::string>(argv, argv + argc));
  if (!line.options) {
    if (line.exitStatus == 0) {
      fmt::print("{}", line.message);
    } else {
      fmt::print(stderr, "washer: {}\nRun with --help for the options.\n", line.message);
    }
    return line.exitStatus;
  }
  const washer::Options& options = *line.options;

  // Made from the compiled-in types alone: needs no content folder.
  if (options.schema) {
    fmt::print("{}", washer::GameContentSchema());
    return 0;
  }
  if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
  if (!options.assetDir.empty()) engine::SetAssetDirectory(options.assetDir);
  if (auto content = washer::CheckAssetFolder(); !content) {
    fmt::print(stderr, "washer: {}\n", content.error());
    return 1;
  }
  // Before any level loads: the level list's levels are held to the same rules as --level's.
  washer::InstallLevelRules();
  if (!options.checkLevel.empty()) return washer::RunLevelCheck(options.checkLevel);
  if (auto checked = washer::CheckContentOptions(options); !checked) {
    fmt::print(stderr, "washer: {}\n", checked.error());
    return washer::kUsageExitStatus;
  }
  engine::Random::Seed(options.seed);
  if (!options.level.empty()) {
    // Checked above; the game plays this one level instead of its list.
    if (auto level = washer::LoadLevelFile(options.level)) {
      game::LevelController::UseLevelList({engine::TemplateRef(options.level, level.value())});
      // A designer edits the file and presses R: each restart reads it (and its parts) again.
      game::LevelController::ReloadLevelsWith(washer::ReloadLevelFile);
    }
  }

  washer::StartLogFile();
  washer::ApplyAnalyticsSetting();

  // Booting the game runs on the stored progress; a scene opened by name runs on a fresh store.
  // A replay runs on the progress it was recorded with and changes nothing stored.
  if (!options.replay.empty()) return washer::RunReplay(options);
  if (options.scene.empty()) washer::InstallStoredPreferences(options);
  if (options.autoplay) return washer::RunAutoplay(options);
  if (options.headless) return washer::RunHeadless(options);
  return washer::RunWindowed(options);
}
