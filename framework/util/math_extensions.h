#pragma once

#include "engine/core/math.h"

namespace Plinth {

class MathExtensions {
 public:
  // val minus the largest integer not above it: in [0, 1) for finite input, also where the
  // subtraction alone would round up to 1 (tiny negative values).
  [[nodiscard]] static float Frac(float val);
  // Each component clamped between the two borders' components, in whichever order they come.
  [[nodiscard]] static engine::Vec3 Clamp(const engine::Vec3& value,
                                          const engine::Vec3& topRightBorder,
                                          const engine::Vec3& bottomLeftBorder);
};

}  // namespace Plinth
