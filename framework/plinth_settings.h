#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/net_settings.h"
#include "engine/scene/fields.h"
#include "framework/editor_prefs_key.h"
#include "framework/scene_name.h"

namespace Plinth {

// The framework's settings asset, read from assets/Resources/PlinthSettings.json. The
// references name object templates whose root node carries the component in question.
struct PlinthSettings {
  bool firstSceneConditionEnabled = false;
  engine::TemplateRef firstSceneLoadCondition;  // a BaseSceneLoadCondition
  SceneName firstSceneToLoad = SceneName::InitScene;
  std::vector<std::string> sceneEnums;  // editor-side only
  bool networkManagerEnabled = true;
  bool inputManagerEnabled = true;
  bool frameHooksEnabled = false;
  std::vector<engine::TemplateRef>
      serviceInitializers;         // ServiceInitializer templates, started in order
  engine::TemplateRef jsonClient;  // a JsonClient
  bool tapticEnabled = false;
  engine::TemplateRef tapticClient;     // a TapticClient
  std::vector<std::string> sceneNames;  // editor-side only
  std::vector<EditorPrefsKey> customPrefsKeys;
  engine::ReachabilitySettings reachability;  // the host the reachability service probes
  // Whether analytics records go to the local outbox at all (WASHER_ANALYTICS=off wins).
  bool analyticsEnabled = true;

  void Reflect(engine::Fields& f);

  // The loaded settings: on first use the asset, or fresh settings when there is none; kept
  // for the rest of the process. Null only if not even fresh settings could be made.
  static std::shared_ptr<PlinthSettings> Instance();
  // Replaces the held settings (null: load again on the next Instance()); for tools and tests.
  static void SetInstance(std::shared_ptr<PlinthSettings> settings);

  // Where the asset lives in the project; the running game only passes it along.
  static constexpr std::string_view SettingsAssetPath() {
    return "assets/Resources/PlinthSettings.json";
  }
  static constexpr std::string_view ResourcesPath() { return "PlinthSettings"; }

  // The declared stored keys: the two volumes on the plain store, then customPrefsKeys.
  [[nodiscard]] std::vector<EditorPrefsKey> GetPrefsKeys() const;
};

}  // namespace Plinth
