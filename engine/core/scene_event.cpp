#include "engine/core/scene_event.h"

#include "engine/core/callback.h"
#include "engine/core/component.h"

namespace engine {

void SceneEvent::Fire() const {
  // By index over the count at the start: an action may bind or unbind, and
  // only the bindings that stood when the firing began run.
  const size_t count = _bindings.size();
  for (size_t i = 0; i < count && i < _bindings.size(); ++i) {
    const EventBinding binding = _bindings[i];
    Component* target = binding.target.Get();
    if (!target || !binding.action || target->IsBeingDestroyed()) continue;
    detail::Invoke(*target, binding.action->name, [&] { binding.action->invoke(*target); });
  }
  Event<>::Fire();
}

void SceneEvent::Bind(Component& target, const ComponentAction& action) {
  _bindings.push_back({Ref<Component>(target), &action});
}

}  // namespace engine
