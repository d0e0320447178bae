#pragma once

// Paths through points, walked at even speed. Private to engine/tween.

#include "engine/core/math.h"
#include "engine/tween/detail/tween_slot.h"

namespace engine::detail {

// Prepends the current position when it differs from the first point, then
// samples the curve (points x resolution places) into the length table.
void PreparePath(TweenExtra& path, const Vec3& current);
// The point at a fraction (0..1) of the path's length.
[[nodiscard]] Vec3 PathPointAt(const TweenExtra& path, float fraction);
// The point of the curve at parameter u (0..1 over all segments; not even speed).
[[nodiscard]] Vec3 PathCurveAt(const TweenExtra& path, float u);

}  // namespace engine::detail
