#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

// The part the win and lose screens share when they are switched on: the prompt fades in
// from nothing, then the banner unfolds and the title grows and pulses for as long as the
// screen is up. Switching the screen off kills what still runs, so a hidden screen animates
// nothing and the next appearance starts from its first step.
class ScreenAppearance {
 public:
  // Resets the prompt and the title's scales and starts the prompt fade and the title chain.
  void Play(engine::Component& owner, engine::CanvasGroup* prompt, engine::RectTransform* banner,
            engine::Text* title);
  // Fades a group to alpha 1 over duration (linear, from the alpha it has) as part of this
  // appearance.
  void FadeIn(engine::CanvasGroup& group, float duration, float delay = 0.0f);
  void Stop();

 private:
  engine::TweenHandle _prompt;
  engine::TweenHandle _chain;
  engine::TweenHandle _pulse;
  std::vector<engine::TweenHandle> _fades;
};

}  // namespace game
