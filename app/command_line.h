#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/result.h"
#include "engine/scene/template.h"

namespace washer {

// The exit status of a command line that is refused.
inline constexpr int kUsageExitStatus = 2;
// The most frames --frames takes: over 19 days of game time at 60 frames per second.
inline constexpr int kMaxFrames = 100'000'000;
// The sides --window takes, in window points (the smallest window the game keeps usable).
inline constexpr int kMinWindowWidth = 180;
inline constexpr int kMinWindowHeight = 320;
inline constexpr int kMaxWindowSide = 16384;
// The most attempts --autoplay takes.
inline constexpr int kMaxAutoplayAttempts = 1'000'000;

// What the command line came to: options to run with, or a status to exit with at once and
// what to print (the help text with status 0; the reason with kUsageExitStatus).
struct CommandLine {
  std::optional<Options> options;
  int exitStatus = 0;
  std::string message;
};

// Reads the arguments (argv[0] first). Every option it accepts either works or is refused here:
// values out of range, a screenshot folder that does not exist, options not built yet.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// A level file given with --level: it must exist and load as a level (its errors name the
// file and the JSON pointer). Needs the asset folder in place, for the templates it uses.
engine::Result<void> CheckLevelFile(const std::string& path);
// The same, giving the level it read; its root must carry a LevelSettings.
engine::Result<std::shared_ptr<const engine::Template>> LoadLevelFile(const std::string& path);

// The JSON Schema --schema prints: every registered component type, and the PlinthSettings file
// as $defs/PlinthSettings. assets/schema.json holds it.
std::string GameContentSchema();

// The --level file read again, with the templates it uses, for a restart: the new level, or
// (when the edited file no longer loads) the one given and an error line saying why.
engine::TemplateRef ReloadLevelFile(const engine::TemplateRef& level);

// The asset folder (engine::AssetDirectory) holds the game's content; the error says where it
// was looked for and how to give another.
engine::Result<void> CheckAssetFolder();

// The checks that read content; run once the asset folder is set. The error is the message
// to print before exiting with kUsageExitStatus.
engine::Result<void> CheckContentOptions(const Options& options);

}  // namespace washer
