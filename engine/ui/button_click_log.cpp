/*
 * Counts and logs the clicks of the Button on the same node, subscribing on enable and
 * unsubscribing on disable; the count carries on when it is enabled again.
 */
#include "engine/ui/button_click_log.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"

ENGINE_REGISTER_COMPONENT(engine::ButtonClickLog)

namespace engine {

void ButtonClickLog::Reflect(Fields& f) {
  f("message", message);
}

void ButtonClickLog::OnEnable() {
  Button* button = GetNode().GetComponent<Button>();
  if (!button) {
    Log::Warning(fmt::format("ButtonClickLog on \"{}\": no Button on the node", GetNode().Name()));
    return;
  }
  // The listener captures this, so it must be removed before this component goes away.
  _subscription = button->onClick.Add([this] { OnClick(); });
}

void ButtonClickLog::OnDisable() {
  if (Button* button = GetNode().GetComponent<Button>(); button && !_subscription.IsNone()) {
    button->onClick.Remove(_subscription);
  }
  // Forgets the handle, so a second disable has nothing to remove.
  _subscription = {};
}

void ButtonClickLog::OnClick() {
  ++_clicks;
  Log::Info(fmt::format("{} (click {})", message, _clicks));
}

}  // namespace engine
