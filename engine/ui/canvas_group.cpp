#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::CanvasGroup)

namespace engine {

void CanvasGroup::Reflect(Fields& f) {
  f("alpha", _alpha);
  f("interactable", _interactable);
  f("blocksRaycasts", _blocksRaycasts);
}

float CanvasGroup::EffectiveAlpha(const Node& node) {
  float alpha = 1.0f;
  for (const Node* at = &node; at; at = at->Parent()) {
    for (const CanvasGroup* group : at->GetComponents<CanvasGroup>()) {
      if (group->Enabled()) alpha *= std::clamp(group->_alpha, 0.0f, 1.0f);
    }
  }
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const Node& node) {
  for (const Node* at = &node; at; at = at->Parent()) {
    for (const CanvasGroup* group : at->GetComponents<CanvasGroup>()) {
      if (group->Enabled() && !group->_interactable) return false;
    }
  }
  return true;
}

}  // namespace engine
