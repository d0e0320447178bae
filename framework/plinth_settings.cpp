/*
 * Keeps the one settings object of the process, loads it when first asked for, and ties its fields
 * to the names used in the asset. Callers share ownership, so one that already holds the settings
 * keeps its object when SetInstance puts another in place.
 */
#include "framework/plinth_settings.h"

#include "engine/core/log.h"
#include "framework/util/editor_extensions.h"
#include "framework/util/type_utility.h"

PLINTH_REGISTER_TYPE(Plinth::PlinthSettings)

namespace Plinth {
namespace {

std::shared_ptr<PlinthSettings>& Held() {
  static std::shared_ptr<PlinthSettings> held;
  return held;
}

}  // namespace

void PlinthSettings::Reflect(engine::Fields& f) {
  f("firstSceneConditionEnabled", firstSceneConditionEnabled);
  f("firstSceneLoadCondition", firstSceneLoadCondition);
  f("firstSceneToLoad", firstSceneToLoad);
  f("sceneEnums", sceneEnums);
  f("networkManagerEnabled", networkManagerEnabled);
  f("inputManagerEnabled", inputManagerEnabled);
  f("frameHooksEnabled", frameHooksEnabled);
  f("serviceInitializers", serviceInitializers);
  f("jsonClient", jsonClient);
  f("tapticEnabled", tapticEnabled);
  f("tapticClient", tapticClient);
  f("sceneNames", sceneNames);
  f("customPrefsKeys", customPrefsKeys);
  f("reachability", reachability);
  f("analyticsEnabled", analyticsEnabled);
}

// A failed load is not remembered: the holder stays null, so each later call tries again and logs
// again.
std::shared_ptr<PlinthSettings> PlinthSettings::Instance() {
  if (!Held()) {
    auto made = EditorExtensions::LoadOrCreateSettingsAsset<PlinthSettings>(SettingsAssetPath(),
                                                                            ResourcesPath());
    if (made) {
      Held() = std::move(made).value();
    } else {
      engine::Log::Error(made.error());
    }
  }
  return Held();
}

void PlinthSettings::SetInstance(std::shared_ptr<PlinthSettings> settings) {
  Held() = std::move(settings);
}

// Built afresh on each call, so changes to customPrefsKeys show up next time. Three custom keys
// give five entries, volumes first; a custom key that repeats a volume's name is not filtered out.
std::vector<EditorPrefsKey> PlinthSettings::GetPrefsKeys() const {
  std::vector<EditorPrefsKey> keys;
  keys.push_back(EditorPrefsKey::GetFloat("MasterVolume", 1.0f, false));
  keys.push_back(EditorPrefsKey::GetFloat("MusicVolume", 1.0f, false));
  keys.insert(keys.end(), customPrefsKeys.begin(), customPrefsKeys.end());
  return keys;
}

}  // namespace Plinth
