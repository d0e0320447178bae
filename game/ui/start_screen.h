#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace game {

// The overlay shown before every attempt. Its tap-to-play control is scene content bound to
// GameController.StartLevel; the screen itself owns the restart button, which stays on screen
// during play (and on the lose screen) so an attempt can be abandoned at any time.
class StartScreen final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  // A click on the restart button restarts the current attempt (GameController.Restart).
  void Start() override;
  void OnDestroy() override;

  // Slides the restart button in (to restartOffset.y) or out (to restartOffset.x); it can be
  // pressed from the moment it starts in until it starts out.
  void ShowRestartButton();
  void HideRestartButton();

 private:
  void SlideRestartButton(float to);

  float restartRectDuration = 1.0f;
  engine::Ref<engine::Button> _restart;
  engine::Ref<engine::RectTransform> _restartRect;
  engine::Vec2 restartOffset{-100.0f, 150.0f};

  engine::TweenHandle _slide;
  engine::Subscription _restartClick;
};

}  // namespace game
