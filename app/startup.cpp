#include "app/startup.h"

#include <fmt/format.h>

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/prefs/prefs.h"
#include "engine/sdk/analytics.h"
#include "framework/plinth_settings.h"

namespace washer {

void StartLogFile() {
  auto logFile = std::make_shared<engine::FileLogSink>(engine::DataDirectory() / "washer.log");
  if (logFile->ok()) {
    engine::Log::AddSink(logFile);
  } else {
    engine::Log::Warning(
        fmt::format("Cannot write the log file {}; logging to the console only", logFile->Error()));
  }
  fmt::print("washer: data folder {}\n", engine::DataDirectory().string());
  fmt::print("washer: assets {}\n", engine::AssetDirectory().string());
}

void InstallStoredPreferences(const Options& options) {
#ifdef __EMSCRIPTEN__
  // The page keeps the data folder in IndexedDB: each commit asks it to copy the folder there
  // (it waits a moment, so a burst of writes is one copy), so a tab closed right after a win
  // keeps it. The page may lack the hook (the tests run under node).
  engine::SqlitePrefsStore::SetCommitListener([] {
    EM_ASM({
      if (Module["requestSync"]) Module["requestSync"]();
    });
  });
#endif
  engine::PrefsOpenResult opened = engine::SqlitePrefsStore::Open();
  engine::SetPrefsStore(std::move(opened.store));
  if (options.resetProgress) {
    engine::Prefs().DeleteAll();
    engine::Log::Info("washer: stored progress and volumes forgotten");
  }
}

void MakeGameTheFirstScene() {
  std::shared_ptr<Plinth::PlinthSettings> settings = Plinth::PlinthSettings::Instance();
  // An enabled first-scene condition leaves the settings as they are.
  if (!settings || settings->firstSceneConditionEnabled ||
      settings->firstSceneToLoad != Plinth::SceneName::InitScene) {
    return;
  }
  settings->firstSceneToLoad = Plinth::SceneName::Game;
  engine::Log::Warning("washer: the settings name InitScene as the first scene; booting into Game");
}

void ApplyAnalyticsSetting() {
  std::shared_ptr<Plinth::PlinthSettings> settings = Plinth::PlinthSettings::Instance();
  engine::Analytics::SetEnabled(!settings || settings->analyticsEnabled);
}

}  // namespace washer
