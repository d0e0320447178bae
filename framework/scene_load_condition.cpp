/*
 * Builds a scene name from a prefix and a level number, then accepts it only if it is a SceneName
 * member. The numbers and the prefix are scene data, bound by name in Reflect.
 */
#include "framework/scene_load_condition.h"

#include <fmt/format.h>

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(Roughcut::FirstSceneLoadExampleCondition)

namespace Roughcut {

void FirstSceneLoadExampleCondition::Reflect(engine::Fields& f) {
  f("currentLevelInLevelManager", currentLevelInLevelManager);
  f("sceneNameStartsWith", sceneNameStartsWith);
  f("offset", offset);
  f("totalLevelsCount", totalLevelsCount);
}

// The offset is added after the remainder, so it can carry the number past the count. Level 12 of
// 10 with offset 1 gives 2 + 1, so "Level_3"; level 9 gives "Level_10". A count of 0 skips the
// remainder.
std::string FirstSceneLoadExampleCondition::SceneNameText() const {
  int32_t n = currentLevelInLevelManager;
  // The remainder takes the dividend's sign; -1 divides everything (and INT32_MIN % -1 would trap).
  if (totalLevelsCount != 0) n = totalLevelsCount == -1 ? 0 : n % totalLevelsCount;
  // 32-bit arithmetic wraps around rather than overflowing.
  n = static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(offset));
  return fmt::format("{}{}", sceneNameStartsWith, n);
}

engine::Result<Plinth::SceneName> FirstSceneLoadExampleCondition::GetSceneName() const {
  std::string name = SceneNameText();
  if (auto scene = engine::EnumFromName<Plinth::SceneName>(name)) return *scene;
  return engine::Error{
      fmt::format("The first-scene rule gave \"{}\", which is not a SceneName", name)};
}

}  // namespace Roughcut
