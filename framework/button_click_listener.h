#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Plinth {

// A component that reacts to the clicks of the UI button on its node (one added before
// or after it): OnPointerClick runs for every click while it is enabled.
class ButtonClickListener : public engine::Component {
 public:
  // The reaction to a click of the button.
  virtual void OnPointerClick() = 0;

  void OnEnable() override;
  // A button added to the node after this component is found at the first frame instead.
  void Start() override;
  void OnDisable() override;

 private:
  void ListenToButton();

  engine::Subscription _click;
};

}  // namespace Plinth
