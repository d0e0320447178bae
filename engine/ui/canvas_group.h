#pragma once

#include "engine/core/component.h"

namespace engine {

class Node;

// Fades a subtree: every graphic at or below its node is drawn with its alpha
// multiplied by the alphas of all groups above it. It can also make the
// buttons below it non-interactable and let presses pass through.
class CanvasGroup final : public Component {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] float Alpha() const { return _alpha; }
  void SetAlpha(float alpha) { _alpha = alpha; }
  [[nodiscard]] bool Interactable() const { return _interactable; }
  void SetInteractable(bool value) { _interactable = value; }
  [[nodiscard]] bool BlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }

  // The product of the alphas of the enabled groups on the node and above it.
  static float EffectiveAlpha(const Node& node);
  // False when an enabled group on the node or above it is not interactable.
  static bool AllowsInteraction(const Node& node);

 private:
  float _alpha = 1.0f;
  bool _interactable = true;
  bool _blocksRaycasts = true;
};

}  // namespace engine
