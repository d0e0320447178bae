/*
 * Joins the UI system's button list while enabled and derives the button's state on demand from
 * its flag, its active state and the canvas groups above. StateColor turns that state into a tint.
 * Click fires the listeners without checking IsInteractable; that is left to the caller.
 */
#include "engine/ui/button.h"

#include <fmt/format.h>

#include <exception>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_system.h"

ENGINE_REGISTER_COMPONENT(engine::Button)

namespace engine {

void Button::Reflect(Fields& f) {
  f("interactable", _interactable);
  f("targetGraphic", _targetGraphic);
  f("normalColor", _normalColor);
  f("pressedColor", _pressedColor);
  f("disabledColor", _disabledColor);
  f("onClick", onClick);
}

void Button::OnEnable() {
  UiSystem::Of(GetWorld()).AddButton(*this);
}

void Button::OnDisable() {
  _pressed = false;
  // Clears the state tint, so the graphic is not left in the pressed colour.
  if (Graphic* target = TargetGraphic()) target->SetTint(Color::White());
  if (auto* system = GetWorld().FindSystem<UiSystem>()) system->RemoveButton(*this);
}

bool Button::IsInteractable() const {
  return _interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetNode());
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* set = _targetGraphic.Get()) return set;
  return GetNode().GetComponent<Graphic>();
}

Color Button::StateColor() const {
  // Tested before _pressed: a button made non-interactable while held shows the disabled colour.
  if (!IsInteractable()) return _disabledColor;
  return _pressed ? _pressedColor : _normalColor;
}

void Button::Click() {
  try {
    onClick.Fire();
  } catch (const std::exception& error) {
    Log::Error(fmt::format("A click listener of button \"{}\" failed: {}", GetNode().Name(),
                           error.what()));
  }
}

}  // namespace engine
