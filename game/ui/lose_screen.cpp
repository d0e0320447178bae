/*
 * Shows the lost-attempt overlay while its node is enabled and forwards the restart click to
 * onRestartClick, with OnEnable and OnDisable as a matched pair that hooks up and undoes the click
 * handler and the appearance.
 */
#include "game/ui/lose_screen.h"

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(game::LoseScreen)

namespace game {

namespace {

constexpr float kDimFade = 0.5f;

}  // namespace

void LoseScreen::Reflect(engine::Fields& f) {
  f("_winBg", _winBg);
  f("_winText", _winText);
  f("_tapToRestartText", _tapToRestartText);
  f("_bg", _bg);
  f("_restartButton", _restartButton);
  f("onRestartClick", onRestartClick);
}

void LoseScreen::OnEnable() {
  if (_restartButton) _restartButton->onClick.Add(this, &LoseScreen::OnRestartButtonClickHandler);
  _appearance.Play(*this, _tapToRestartText.Get(), _winBg.Get(), _winText.Get());
  if (_bg) _appearance.FadeIn(*_bg, kDimFade);
}

void LoseScreen::OnDisable() {
  if (_restartButton) {
    // Without this, each new showing would add another handler and one click would fire the
    // restart several times.
    _restartButton->onClick.Remove(this, &LoseScreen::OnRestartButtonClickHandler);
  }
  _appearance.Stop();
}

void LoseScreen::OnRestartButtonClickHandler() {
  onRestartClick.Fire();
}

}  // namespace game
