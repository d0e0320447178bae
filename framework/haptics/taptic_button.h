#pragma once

#include "framework/button_click_listener.h"
#include "framework/haptics/taptic_type.h"

namespace Plinth {

// On a UI button: every click asks the haptics service for a pulse of its kind.
class TapticButton final : public ButtonClickListener {
 public:
  [[nodiscard]] TapticType Type() const { return _tapticType; }
  void SetType(TapticType tapticType) { _tapticType = tapticType; }

  // The reaction to a click of the button (its click listener calls it).
  void OnPointerClick() override;

  void Reflect(engine::Fields& f) override;

 private:
  TapticType _tapticType = TapticType::Selection;
};

}  // namespace Plinth
