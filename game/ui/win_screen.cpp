/*
 * Starts the win overlay's particles and animations when it is enabled and stops the animations
 * when it is disabled. The continue button's click is passed on as onContinueClick.
 */
#include "game/ui/win_screen.h"

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(game::WinScreen)

namespace game {

namespace {

constexpr float kUnlockDelay = 2.0f;
constexpr float kUnlockFade = 0.15f;

}  // namespace

void WinScreen::Reflect(engine::Fields& f) {
  f("_winParticle", _winParticle);
  f("_winBg", _winBg);
  f("_winText", _winText);
  f("_tapToContinueText", _tapToContinueText);
  f("_continueButton", _continueButton);
  f("_unlockLocation", _unlockLocation);
  f("onContinueClick", onContinueClick);
}

void WinScreen::OnEnable() {
  if (_continueButton) _continueButton->onClick.Add(this, &WinScreen::OnContinueButtonClickHandler);
  if (_winParticle) _winParticle->Play();
  _appearance.Play(*this, _tapToContinueText.Get(), _winBg.Get(), _winText.Get());
  // Must follow Play, which begins with Stop and would kill and forget a fade added earlier.
  if (_unlockLocation) _appearance.FadeIn(*_unlockLocation, kUnlockFade, kUnlockDelay);
}

void WinScreen::OnDisable() {
  if (_continueButton) {
    // Pairs with the Add in OnEnable; without it each reappearance would add another handler.
    _continueButton->onClick.Remove(this, &WinScreen::OnContinueButtonClickHandler);
  }
  _appearance.Stop();
}

void WinScreen::OnContinueButtonClickHandler() {
  onContinueClick.Fire();
}

}  // namespace game
