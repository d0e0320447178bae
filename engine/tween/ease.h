#pragma once

#include <cstdint>

namespace engine {

// The shape of a tween's progress over its duration.
enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  // N steps that rise and fall between start and end (N = the overshoot, truncated).
  Flash, InFlash, OutFlash, InOutFlash,
};

// Overshoot of the back eases, amplitude of the elastic ones, flash count (truncated: 1).
inline constexpr float kDefaultOvershoot = 1.70158f;
// Elastic period (0: 0.3 of the duration, 0.45 for in-out); flash fade (0: none).
inline constexpr float kDefaultPeriod = 0.0f;

// The eased fraction (0 at the start, 1 at the end for all but an even flash count)
// at time in [0, duration].
[[nodiscard]] float EaseValue(Ease ease, float time, float duration,
                              float overshootOrAmplitude = kDefaultOvershoot,
                              float period = kDefaultPeriod);

}  // namespace engine
