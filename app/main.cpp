#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "app/headless.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/windowed.h"
#include "engine/core/core.h"

int main(int argc, char** argv) {
  washer::Options options;
  CLI::App cli{"washer: tap to fling a washing machine through the level"};
  cli.add_flag("--headless", options.headless, "Run without a window at a fixed frame step");
  cli.add_option("--frames", options.frames, "Frames to run headless, or before a screenshot")
      ->check(CLI::PositiveNumber);
  cli.add_option("--data-dir", options.dataDir, "Folder for progress, preferences and the log");
  cli.add_option("--assets", options.assetDir, "Folder of the game's content")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--scene", options.scene, "Open this scene instead of booting the game");
  cli.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the window after --frames frames");
  cli.add_option("--replay", options.replay, "Play a recorded tap list (with --headless)");
  cli.add_option("--level", options.level, "Play this level file instead of the level list");
  cli.add_option("--autoplay", options.autoplay, "A bot plays N attempts (with --headless)");
  cli.add_option("--seed", options.seed, "Seed of the random generator");
  cli.add_flag("--mute", options.mute, "No sound");
  cli.add_flag("--reset-progress", options.resetProgress, "Forget stored progress before starting");
  CLI11_PARSE(cli, argc, argv);

  if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
  if (!options.assetDir.empty()) engine::SetAssetDirectory(options.assetDir);
  engine::Random::Seed(options.seed);

  auto logFile = std::make_shared<engine::FileLogSink>(engine::DataDirectory() / "washer.log");
  if (logFile->ok()) {
    engine::Log::AddSink(logFile);
  } else {
    engine::Log::Warning(
        fmt::format("Cannot write the log file in {}", engine::DataDirectory().string()));
  }
  fmt::print("washer: data folder {}\n", engine::DataDirectory().string());
  fmt::print("washer: assets {}\n", engine::AssetDirectory().string());

  // Booting the game runs on the stored progress; a scene opened by name runs on a fresh store.
  if (options.scene.empty()) washer::InstallStoredPreferences(options);
  if (options.headless) return washer::RunHeadless(options);
  return washer::RunWindowed(options);
}
