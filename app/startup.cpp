#include "app/startup.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/sdk/analytics.h"
#include "framework/plinth_settings.h"

namespace washer {

void InstallStoredPreferences(const Options& options) {
  engine::PrefsOpenResult opened = engine::SqlitePrefsStore::Open();
  engine::SetPrefsStore(std::move(opened.store));
  if (options.resetProgress) {
    engine::Prefs().DeleteAll();
    engine::Log::Info("washer: stored progress and volumes forgotten");
  }
}

void MakeGameTheFirstScene() {
  std::shared_ptr<Plinth::PlinthSettings> settings = Plinth::PlinthSettings::Instance();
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
