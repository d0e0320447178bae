/*
 * Builds a tween that reads and writes a box's anchored x through a captured Ref, which both
 * callbacks test before use.
 */
#include "game/ui/ui_slides.h"

#include "engine/tween/tweens.h"

namespace game {

engine::TweenHandle SlideAnchoredX(engine::RectTransform& rect, float to, float duration) {
  engine::Ref<engine::RectTransform> ref = rect;
  return engine::Tweens::Anchored([ref] { return ref ? ref->AnchoredPosition().x : 0.0f; },
                                  [ref](float x) {
                                    // The current y is read back at each step, so a vertical move
                                    // made meanwhile is kept.
                                    if (ref)
                                      ref->SetAnchoredPosition({x, ref->AnchoredPosition().y});
                                  },
                                  to, duration)
      .SetEase(engine::Ease::Flash)
      .SetTarget(engine::Ref<engine::Object>(&rect));
}

}  // namespace game
