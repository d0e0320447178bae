/*
 * Ties the button's click to the game controller for as long as the component is enabled; the
 * controller is looked up at each click, not kept.
 */
#include "game/flow/game_action_button.h"

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "game/flow/game_controller.h"

ENGINE_REGISTER_COMPONENT(game::GameActionButton)

namespace game {

void GameActionButton::Reflect(engine::Fields& f) {
  f("action", action);
}

void GameActionButton::OnEnable() {
  _button = GetComponent<engine::Button>();
  if (_button) _subscription = _button->onClick.Add([this] { Clicked(); });
}

void GameActionButton::OnDisable() {
  // Each enable adds a handler, so without this removal a re-enabled button would run its action
  // twice per click.
  if (_button) _button->onClick.Remove(_subscription);
  _subscription = {};
}

void GameActionButton::Clicked() {
  GameController* game = GameController::Instance();
  if (!game) return;
  if (action == GameAction::StartLevel) {
    game->StartLevel();
  } else {
    game->Restart();
  }
}

}  // namespace game
