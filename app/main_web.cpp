// The game's entry in the browser. A page has no command line, so this main has no parser: the
// page turns the few options it has a use for (its query: ?scene=NAME, ?mute, ?reset-progress,
// ?seed=N) into environment variables, read here (the content's folder comes as WASHER_ASSETS,
// which the engine reads itself). Then the game boots as the desktop's windowed run does, and
// the browser drives its frames after main has returned.
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/level_check.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/windowed.h"
#include "engine/core/core.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main() {
  washer::Options options;
  options.scene = Env("WASHER_SCENE");
  options.mute = Env("WASHER_MUTE") == "1";
  options.resetProgress = Env("WASHER_RESET_PROGRESS") == "1";
  if (const std::string seed = Env("WASHER_SEED"); !seed.empty()) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(seed.c_str(), &end, 10);
    if (*end == '\0' && value <= 0xFFFFFFFFul) {
      options.seed = static_cast<unsigned>(value);
    } else {
      engine::Log::Warning(
          fmt::format("washer: seed '{}' is not a number; using {}", seed, options.seed));
    }
  }
  engine::Random::Seed(options.seed);

  if (auto content = washer::CheckAssetFolder(); !content) {
    engine::Log::Error(fmt::format("washer: {}", content.error()));
    return 1;
  }
  // The level list's levels are held to the same rules as on the desktop.
  washer::InstallLevelRules();
  washer::StartLogFile();
  washer::ApplyAnalyticsSetting();

  // As on the desktop: booting runs on the stored progress; a scene opened by name on a fresh
  // store.
  if (options.scene.empty()) washer::InstallStoredPreferences(options);
  return washer::RunWindowed(options);
}
