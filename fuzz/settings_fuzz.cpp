// The framework's settings asset: any text is read into the settings or refused as a whole,
// leaving them as they were.

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/template.h"
#include "framework/plinth_settings.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);  // the clients it names are templates there
    engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)ready;
  engine::Templates::ClearCache();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Plinth::PlinthSettings settings;
  if (auto read = engine::ReadFieldsFromJson(text, settings, "PlinthSettings.json"); !read) {
    // Refused text leaves the fresh values in place.
    const Plinth::PlinthSettings fresh;
    if (settings.firstSceneToLoad != fresh.firstSceneToLoad ||
        settings.networkManagerEnabled != fresh.networkManagerEnabled ||
        !settings.customPrefsKeys.empty() ||
        settings.reachability.probeHost != fresh.reachability.probeHost) {
      __builtin_trap();
    }
  }
  (void)settings.GetPrefsKeys();
  return 0;
}
