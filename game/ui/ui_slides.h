#pragma once

#include "engine/tween/tween_handle.h"
#include "engine/ui/rect_transform.h"

namespace game {

// Moves a box's anchored x to `to` over duration with the flash ease and no snapping, as the
// HUD's counters and the restart button slide in and out.
engine::TweenHandle SlideAnchoredX(engine::RectTransform& rect, float to, float duration);

}  // namespace game
