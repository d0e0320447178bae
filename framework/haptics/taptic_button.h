#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/haptics/taptic_type.h"

namespace Plinth {

// On a UI button: every click asks the haptics service for a pulse of its kind.
class TapticButton final : public engine::Component {
 public:
  [[nodiscard]] TapticType Type() const { return _tapticType; }
  void SetType(TapticType tapticType) { _tapticType = tapticType; }

  // The reaction to a click of the button (its click listener calls it).
  void OnPointerClick();

  void Reflect(engine::Fields& f) override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  // Subscribes to the click listener of a UI button on this node, once.
  void ListenToButton();

  TapticType _tapticType = TapticType::Selection;
  engine::Subscription _click;
};

}  // namespace Plinth
