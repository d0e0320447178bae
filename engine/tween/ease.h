#pragma once

#include <cstdint>

namespace engine {

// The shape of a tween's progress over its duration.
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  // N steps that rise and fall between start and end (N = the overshoot, truncated).
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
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

namespace detail {
// EaseValue with the commonest eases worked out in place (the per-tween hot path).
[[nodiscard]] inline float QuickEase(Ease ease, float time, float duration, float overshoot,
                                     float period) {
  if (duration > 0.0f) {
    float t = time / duration;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    switch (ease) {
      case Ease::Linear:
        return t;
      case Ease::OutQuad:
        return t * (2.0f - t);
      case Ease::InQuad:
        return t * t;
      case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
      default:
        break;
    }
  }
  return EaseValue(ease, time, duration, overshoot, period);
}
}  // namespace detail

}  // namespace engine
