/*
 * Takes the fractional part of a float by flooring, and clamps vectors one component at a time.
 */
#include "framework/util/math_extensions.h"

#include <algorithm>
#include <cmath>

namespace Plinth {

float MathExtensions::Frac(float val) {
  // Flooring goes towards negative infinity, so -0.25 gives 0.75.
  float fraction = val - std::floor(val);
  // -1e-9 - (-1) is 0.999999999, which a float can only hold as 1.
  if (fraction >= 1.0f) fraction = std::nextafter(1.0f, 0.0f);
  return fraction;
}

engine::Vec3 MathExtensions::Clamp(const engine::Vec3& value, const engine::Vec3& topRightBorder,
                                   const engine::Vec3& bottomLeftBorder) {
  engine::Vec3 clamped;
  for (int i = 0; i < 3; ++i) {
    // std::clamp requires low <= high, so borders 5 and -5 are sorted first.
    float low = std::min(topRightBorder[i], bottomLeftBorder[i]);
    float high = std::max(topRightBorder[i], bottomLeftBorder[i]);
    clamped[i] = std::clamp(value[i], low, high);
  }
  return clamped;
}

}  // namespace Plinth
