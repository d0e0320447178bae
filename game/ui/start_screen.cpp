#include "game/ui/start_screen.h"

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_tweens.h"
#include "game/flow/game_controller.h"

ENGINE_REGISTER_COMPONENT(game::StartScreen)

namespace game {

void StartScreen::Reflect(engine::Fields& f) {
  f("restartRectDuration", restartRectDuration);
  f("_restart", _restart);
  f("_restartRect", _restartRect);
  f("restartOffset", restartOffset);
}

void StartScreen::Start() {
  if (!_restart) return;
  _restartClick = _restart->onClick.Add([] {
    if (GameController* game = GameController::Instance()) game->Restart();
  });
}

void StartScreen::OnDestroy() {
  // There is no subscription to remove when Start returned early for want of a button.
  if (_restart && !_restartClick.IsNone()) _restart->onClick.Remove(_restartClick);
}

void StartScreen::ShowRestartButton() {
  if (_restart) _restart->SetInteractable(true);
  SlideRestartButton(restartOffset.y);
}

void StartScreen::HideRestartButton() {
  // Still on screen while it slides out, but no longer the player's to press.
  if (_restart) _restart->SetInteractable(false);
  SlideRestartButton(restartOffset.x);
}

void StartScreen::SlideRestartButton(float to) {
  if (!_restartRect) return;
  // A new slide takes over from one still running, from where it stands.
  _slide.Kill();
  _slide = engine::UiTweens::AnchoredX(*_restartRect, to, restartRectDuration)
               .SetEase(engine::Ease::Flash);
}

}  // namespace game
