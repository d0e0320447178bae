#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/result.h"
#include "framework/scene_name.h"

namespace Plinth {

// Picks the first scene at boot, when the settings enable it (a component on an object template).
class BaseSceneLoadCondition : public engine::Component {
 public:
  // The scene to load first; an error when the rule yields no SceneName.
  [[nodiscard]] virtual engine::Result<SceneName> GetSceneName() const = 0;
};

}  // namespace Plinth

namespace Roughcut {

// An example rule: the prefix followed by the level number within the level count, plus an offset.
class FirstSceneLoadExampleCondition final : public Plinth::BaseSceneLoadCondition {
 public:
  int32_t currentLevelInLevelManager = 0;
  std::string sceneNameStartsWith = "Level_";
  int32_t offset = 0;
  int32_t totalLevelsCount = 10;

  void Reflect(engine::Fields& f) override;
  [[nodiscard]] engine::Result<Plinth::SceneName> GetSceneName() const override;
  // The scene name text the rule makes, before it is looked up.
  [[nodiscard]] std::string SceneNameText() const;
};

}  // namespace Roughcut
