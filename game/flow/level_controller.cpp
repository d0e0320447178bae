/*
 * Turns the stored level index into a live level. Awake settles which template list is used and
 * CreateLevel instantiates the stored entry; ChangeLevel removes the old level and goes through
 * CreateLevel again. The code here only reads the stored index, so a caller that wants another
 * level must store it before calling ChangeLevel. The override list and the reload function are
 * static and shared by all level controllers.
 */
#include "game/flow/level_controller.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "game/flow/level_settings.h"
#include "game/flow/stored_progress.h"

ENGINE_REGISTER_COMPONENT(game::LevelController)

namespace game {
namespace {

std::vector<engine::TemplateRef>& LevelListInUse() {
  // A function-local static is built on first use, so the list can be set before any controller
  // exists.
  static std::vector<engine::TemplateRef> levels;
  return levels;
}

std::function<engine::TemplateRef(const engine::TemplateRef&)>& LevelReload() {
  static std::function<engine::TemplateRef(const engine::TemplateRef&)> reload;
  return reload;
}

}  // namespace

void LevelController::ReloadLevelsWith(
    std::function<engine::TemplateRef(const engine::TemplateRef&)> reload) {
  LevelReload() = std::move(reload);
}

void LevelController::UseLevelList(std::vector<engine::TemplateRef> levels) {
  LevelListInUse() = std::move(levels);
}

void LevelController::Reflect(engine::Fields& f) {
  f("currentLevelNode", currentLevelNode);
  f("_currentSettings", _currentSettings);
  f("levelPrefabs", levelPrefabs);
}

void LevelController::Awake() {
  // Copied, not moved, so controllers created later get the same list.
  if (!LevelListInUse().empty()) levelPrefabs = LevelListInUse();
  CreateLevel();
}

void LevelController::CreateLevel() {
  // Cleared before the checks, so each early return below leaves no level instead of references to
  // the previous one.
  currentLevelNode = nullptr;
  _currentSettings = nullptr;
  _currentLevelName.clear();
  if (levelPrefabs.empty()) {
    engine::Log::Error(
        fmt::format("{}: the level list is empty, no level to play", GetNode().Name()));
    return;
  }
  Plinth::DataContainer* progress = StoredProgress();
  const int32_t stored = progress ? progress->PrefabIndex() : 0;
  size_t index = static_cast<size_t>(stored);
  // With 3 templates, a stored 3 or -1 is reported and plays index 0. The sign is tested
  // separately because the cast turns a negative value into a huge one.
  if (stored < 0 || index >= levelPrefabs.size()) {
    engine::Log::Warning(fmt::format(
        "Stored level index {} is outside the level list of {}; playing the first level", stored,
        levelPrefabs.size()));
    index = 0;
  }
  // The result is written back into the list, so the next reload of this entry receives the
  // reloaded template, not the first one.
  if (LevelReload()) levelPrefabs[index] = LevelReload()(levelPrefabs[index]);
  const engine::Template* level = levelPrefabs[index].Get();
  if (!level) {
    engine::Log::Error(
        fmt::format("{}: level {} of the list names no template", GetNode().Name(), index));
    return;
  }
  engine::Node& root =
      engine::Instantiate(GetWorld(), *level, engine::Vec3(0.0f), engine::kIdentity);
  currentLevelNode = root;
  _currentLevelName = level->Name();
  _currentSettings = root.GetComponent<LevelSettings>();
  // The level stays in place without settings; CurrentSettings then returns null and callers have
  // to cope with that.
  if (!_currentSettings) {
    engine::Log::Error(
        fmt::format("Level {} has no LevelSettings on its root node", level->Name()));
  }
}

int32_t LevelController::NextLevelIndex() const {
  if (levelPrefabs.empty()) return 0;
  Plinth::DataContainer* progress = StoredProgress();
  const auto last = static_cast<int32_t>(levelPrefabs.size()) - 1;
  int32_t index = progress ? progress->PrefabIndex() : 0;
  if (index < 0 || index > last) index = 0;  // the level just played was the first
  // With 3 templates, a stored 1 leads to 2, a stored 2 wraps to 0, and a stored 7 is first taken
  // as 0 and leads to 1.
  return index < last ? index + 1 : 0;
}

void LevelController::ChangeLevel(GameState /*gameState*/) {
  // After a win the finish has stored the next level's index with the win; after a loss the
  // stored index is the level just played. Either way the stored index is the level to build.
  if (engine::Node* old = currentLevelNode.Get()) {
    // Switched off first, so the old level is inactive before its replacement is built.
    old->SetActive(false);
    GetWorld().Destroy(*old);
  }
  CreateLevel();
}

}  // namespace game
