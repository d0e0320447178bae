#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/fields.h"
#include "game/flow/game_state.h"
#include "game/flow/level_settings.h"

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

// Keeps the fixed list of level templates and the one live level made from it. The stored
// PrefabIndex says which template to play; it is independent of the level number shown to
// the player, so after the last template the list starts again while the number goes on.
//
// The level is made when the component is created, before any component's first frame.
// A stored index outside the list (a save from a longer list, or a damaged value) plays the
// first level and logs a warning naming the index and the list size; an empty list makes no
// level and logs an error. Neither changes what is stored.
class LevelController final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Awake() override;

  // The settings of the level now shown, or nullptr when there is none.
  [[nodiscard]] LevelSettings* CurrentSettings() const { return _currentSettings.Get(); }
  [[nodiscard]] engine::Node* CurrentLevelNode() const { return currentLevelNode.Get(); }
  [[nodiscard]] size_t LevelCount() const { return levelPrefabs.size(); }
  // The name of the template the level now shown was made from (empty when there is none).
  [[nodiscard]] const std::string& CurrentLevelName() const { return _currentLevelName; }

  // The list index a win of the level now stored leads to: the next template, after the last
  // the first again (after a stored index outside the list the first level was played, so
  // the second). The finish stores it with the win.
  [[nodiscard]] int32_t NextLevelIndex() const;

  // Replaces the level with a fresh one made from the stored index, the old level going with
  // everything under it. After a Win that is the next template (the finish stored it with the
  // win, so a game closed on the win screen opens on the next level too), after a Lose a fresh
  // copy of the same one; nothing stored changes here.
  void ChangeLevel(GameState gameState);

  // Plays these templates instead of the level list of the scene, for level controllers
  // created from now on (a level author's file given on the command line, test levels);
  // an empty list goes back to the scene's own.
  static void UseLevelList(std::vector<engine::TemplateRef> levels);
  // Each time a level is made, its entry of the list is first replaced by what `reload` gives
  // for it (a level author's file read again on every restart, so an edit shows on R); an empty
  // function keeps the entries as they are.
  static void ReloadLevelsWith(
      std::function<engine::TemplateRef(const engine::TemplateRef&)> reload);

 private:
  void CreateLevel();

  engine::Ref<engine::Node> currentLevelNode;
  engine::Ref<LevelSettings> _currentSettings;
  std::vector<engine::TemplateRef> levelPrefabs;
  std::string _currentLevelName;
};

}  // namespace game
