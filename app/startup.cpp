#include "app/startup.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace washer {

void InstallStoredPreferences(const Options& options) {
  engine::PrefsOpenResult opened = engine::SqlitePrefsStore::Open();
  engine::SetPrefsStore(std::move(opened.store));
  if (options.resetProgress) {
    engine::Prefs().DeleteAll();
    engine::Log::Info("washer: stored progress and volumes forgotten");
  }
}

}  // namespace washer
