/*
 * Passes a button click on to the haptics service, with the pulse kind that Reflect exposes as a
 * field.
 */
#include "framework/haptics/taptic_button.h"

#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "framework/haptics/taptic_manager.h"

ENGINE_REGISTER_COMPONENT(Plinth::TapticButton)

namespace Plinth {

void TapticButton::Reflect(engine::Fields& f) {
  f("tapticType", _tapticType);
}

void TapticButton::OnPointerClick() {
  // Without a service the click simply gives no pulse.
  if (TapticManager* manager = TapticManager::Instance()) manager->Call(_tapticType);
}

}  // namespace Plinth
