/*
 * Keeps one subscription to the button's click event while enabled; OnEnable and Start both try,
 * and a held subscription makes the second try do nothing.
 */
#include "framework/button_click_listener.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"

namespace Plinth {

void ButtonClickListener::OnEnable() {
  ListenToButton();
}

void ButtonClickListener::Start() {
  ListenToButton();
}

void ButtonClickListener::ListenToButton() {
  if (!_click.IsNone()) return;
  if (auto* button = GetComponent<engine::Button>()) {
    _click = button->onClick.Add([this] { OnPointerClick(); });
  }
}

void ButtonClickListener::OnDisable() {
  if (auto* button = GetComponent<engine::Button>(); button && !_click.IsNone()) {
    button->onClick.Remove(_click);
  }
  // Cleared even when the button is gone, or the next enable would not subscribe.
  _click = {};
}

}  // namespace Plinth
