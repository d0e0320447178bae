#include "framework/haptics/taptic_button.h"

#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "framework/haptics/taptic_manager.h"
#ifdef PLINTH_WITH_UI
#include "engine/ui/button.h"
#endif

ENGINE_REGISTER_COMPONENT(Plinth::TapticButton)

namespace Plinth {

void TapticButton::Reflect(engine::Fields& f) {
  f("tapticType", _tapticType);
}

void TapticButton::OnPointerClick() {
  if (TapticManager* manager = TapticManager::Instance()) manager->Call(_tapticType);
}

void TapticButton::OnEnable() {
  ListenToButton();
}

// A UI button added to the node after this component is found at the first frame instead.
void TapticButton::Start() {
  ListenToButton();
}

void TapticButton::ListenToButton() {
#ifdef PLINTH_WITH_UI
  if (!_click.IsNone()) return;
  if (auto* button = GetComponent<engine::Button>()) {
    _click = button->onClick.Add([this] { OnPointerClick(); });
  }
#endif
}

void TapticButton::OnDisable() {
#ifdef PLINTH_WITH_UI
  if (auto* button = GetComponent<engine::Button>(); button && !_click.IsNone())
    button->onClick.Remove(_click);
#endif
  _click = {};
}

}  // namespace Plinth
