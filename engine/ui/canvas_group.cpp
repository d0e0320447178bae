/*
 * Combines the canvas groups that affect a node by walking from it up to the root. Alphas multiply
 * and the interaction flags are joined with "and", so a group can restrict what lies below it but
 * never undo a restriction from above. Nothing is cached, so a changed group or parent counts at
 * the next query.
 */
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

namespace {

// Each enabled group on the node and its ancestors, without building a list (this runs every
// frame).
template <class F>
void ForEachGroupAbove(const Node& node, F&& visit) {
  for (const Node* at = &node; at; at = at->Parent()) {
    for (size_t i = 0; i < at->ComponentCount(); ++i) {
      const auto* group = dynamic_cast<const CanvasGroup*>(at->ComponentAt(i));
      // Disabled groups and those being destroyed have no effect.
      if (group && group->Enabled() && !group->IsBeingDestroyed()) visit(*group);
    }
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const Node& node) {
  float alpha = 1.0f;
  // Each alpha is clamped before multiplying: 0.5 under 0.5 gives 0.25, while 2 counts as 1 and
  // cannot cancel another group's fade.
  ForEachGroupAbove(
      node, [&](const CanvasGroup& group) { alpha *= std::clamp(group.Alpha(), 0.0f, 1.0f); });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const Node& node) {
  bool allowed = true;
  ForEachGroupAbove(node,
                    [&](const CanvasGroup& group) { allowed = allowed && group.Interactable(); });
  return allowed;
}

}  // namespace engine
