#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

// Logs a line on every click of the button on its node ("<message> (click 3)"):
// a scene-side listener for demos and smoke tests.
class ButtonClickLog final : public Component {
 public:
  std::string message = "Button clicked";

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  [[nodiscard]] int Clicks() const { return _clicks; }

 private:
  void OnClick();

  int _clicks = 0;
  Subscription _subscription;
};

}  // namespace engine
