/*
 * Turns a time within a duration into an eased fraction, following the curve the ease selects.
 * EaseValue is the entry point: it normalises the time, pins the ends and works out the simpler
 * shapes in its switch, while bounce, elastic and flash shapes go to the helpers before it. The
 * helpers for elastic and flash take the unnormalised time and do their own end handling. Nothing
 * here keeps state, and the back and elastic curves may leave the 0 to 1 range between their ends.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal curvature; 7.5625 is 2.75 squared, so the first reaches 1 at t = 1/2.75.
// Each later one is centred on its low point and lifted to touch 1 at both ends: the second has a
// half width of 0.5/2.75, which gives 0.25 + 0.75 = 1. Changing one constant alone makes the curve
// jump.
float OutBounce(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Elastic with amplitude a and a period in seconds; t is the time, d the duration.
float InElastic(float t, float d, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  float f = t / d;
  if (f >= 1.0f) return 1.0f;
  if (p == 0.0f) p = d * 0.3f;
  float s;
  // An amplitude below 1 could put 1 / a outside the domain of asin and yield NaN, so it is raised
  // to 1. The shift is then a quarter period, which is what the other branch gives for a = 1.
  if (a < 1.0f) {
    a = 1.0f;
    s = p / 4.0f;
  } else {
    s = p / kTwoPi * std::asin(1.0f / a);
  }
  f -= 1.0f;
  // The shift s makes the sine -1/a at f = 0, so the swing lands on 1 whatever the amplitude.
  return -(a * std::pow(2.0f, 10.0f * f) * std::sin((f * d - s) * kTwoPi / p));
}

// The swing decays instead of growing: at f = 0 the product is -1, which the added 1 lifts to 0.
float OutElastic(float t, float d, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  float f = t / d;
  if (f >= 1.0f) return 1.0f;
  if (p == 0.0f) p = d * 0.3f;
  float s;
  if (a < 1.0f) {
    a = 1.0f;
    s = p / 4.0f;
  } else {
    s = p / kTwoPi * std::asin(1.0f / a);
  }
  return a * std::pow(2.0f, -10.0f * f) * std::sin((f * d - s) * kTwoPi / p) + 1.0f;
}

float InOutElastic(float t, float d, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  // f runs from 0 to 2, one unit per half. After the shift below both halves give 0.5 at f = 0, so
  // they join without a step.
  float f = t / (d * 0.5f);
  if (f >= 2.0f) return 1.0f;
  if (p == 0.0f) p = d * 0.45f;
  float s;
  if (a < 1.0f) {
    a = 1.0f;
    s = p / 4.0f;
  } else {
    s = p / kTwoPi * std::asin(1.0f / a);
  }
  f -= 1.0f;
  if (f < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * f) * std::sin((f * d - s) * kTwoPi / p));
  return a * std::pow(2.0f, -10.0f * f) * std::sin((f * d - s) * kTwoPi / p) * 0.5f + 1.0f;
}

// The rise of one flash step, u in [0, 1].
float FlashShape(Ease ease, float u) {
  switch (ease) {
    case Ease::InFlash:
      return u * u;
    case Ease::OutFlash:
      return u * (2.0f - u);
    case Ease::InOutFlash:
      return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
    default:
      return u;
  }
}

// N steps alternately rising (0 to 1) and falling (1 to 0); the final value is N mod 2.
// A positive period shrinks the swings away from the final value over time (they
// settle onto it), a negative one grows the swings from (1 - |p|) to full height.
float FlashValue(Ease ease, float t, float d, float overshoot, float period) {
  // Counts below 1 become a single step, which keeps the step index and the remainder valid.
  int steps = std::max(1, static_cast<int>(overshoot));
  float progress = std::clamp(t / d, 0.0f, 1.0f);
  float scaled = progress * static_cast<float>(steps);
  // At progress 1 the truncated value equals steps, one past the last; the cap keeps the last step
  // with u = 1. With 3 steps, halfway gives scaled 1.5, step 1, u 0.5, and the end gives step 2, u
  // 1, a wave of 1.
  int step = std::min(static_cast<int>(scaled), steps - 1);
  float u = scaled - static_cast<float>(step);
  float shape = FlashShape(ease, u);
  float wave = (step % 2 == 0) ? shape : 1.0f - shape;
  // Beyond 1 in size the fade factor would change sign partway: a period of 2 would make it
  // negative after half the time.
  period = std::clamp(period, -1.0f, 1.0f);
  if (period > 0.0f) {
    float settled = static_cast<float>(steps % 2);
    // With 2 steps and period 1, progress 0.75 has a wave of 0.5 and settles on 0, so the result
    // is 0.5 * 0.25 = 0.125.
    return settled + (wave - settled) * (1.0f - period * progress);
  }
  if (period < 0.0f) return wave * (1.0f + period - period * progress);
  return wave;
}

}  // namespace

// One case per ease, each its formula: the table reads best whole.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
float EaseValue(Ease ease, float time, float duration, float overshoot, float period) {
  // An empty duration counts as finished. The call repeats once with time 1 of 1, which avoids the
  // division and still gives a flash its own end value.
  if (duration <= 0.0f) return EaseValue(ease, 1.0f, 1.0f, overshoot, period);
  const float t = std::clamp(time / duration, 0.0f, 1.0f);
  const float s = overshoot;
  // Every ease but the flash family starts on 0 and ends on 1 exactly, whatever the
  // rounding of its formula there (the flash ends are exact by construction).
  const bool flash = ease == Ease::Flash || ease == Ease::InFlash || ease == Ease::OutFlash ||
                     ease == Ease::InOutFlash;
  // More than rounding is at stake: the InExpo power alone leaves 2^-10, about 0.001, at t = 0.
  if (!flash && t >= 1.0f) return 1.0f;
  if (!flash && t <= 0.0f) return 0.0f;
  switch (ease) {
    // QuickEase repeats the formulas of Linear, InQuad, OutQuad and InOutQuad, so a change to one
    // of them must be made in both places.
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float f = t - 1.0f;
      return f * f * f + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float f = 2.0f * t - 2.0f;
      return 0.5f * f * f * f + 1.0f;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float f = t - 1.0f;
      return 1.0f - f * f * f * f;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      float f = t - 1.0f;
      return 1.0f - 8.0f * f * f * f * f;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      float f = t - 1.0f;
      return f * f * f * f * f + 1.0f;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      float f = 2.0f * t - 2.0f;
      return 0.5f * f * f * f * f * f + 1.0f;
    }
    case Ease::InExpo:
      return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
      return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc:
      return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::OutCirc: {
      float f = t - 1.0f;
      return std::sqrt(std::max(0.0f, 1.0f - f * f));
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
      float f = 2.0f * t - 2.0f;
      return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - f * f)) + 1.0f);
    }
    case Ease::InBack:
      // Negative until t = s / (s + 1), about 0.63 with the default overshoot; this is the pull
      // back before the rise.
      return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      float f = t - 1.0f;
      return f * f * ((s + 1.0f) * f + s) + 1.0f;
    }
    case Ease::InOutBack: {
      float k = s * 1.525f;
      float f = t * 2.0f;
      if (f < 1.0f) return 0.5f * (f * f * ((k + 1.0f) * f - k));
      f -= 2.0f;
      return 0.5f * (f * f * ((k + 1.0f) * f + k) + 2.0f);
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // The first half is the mirrored bounce and the second the plain one, each squeezed to half
      // the time and height; they meet at 0.5.
      if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
      return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    case Ease::InElastic:
      // The elastic helpers need the real time because a given period is in the same unit; here
      // the overshoot serves as the amplitude.
      return InElastic(time, duration, overshoot, period);
    case Ease::OutElastic:
      return OutElastic(time, duration, overshoot, period);
    case Ease::InOutElastic:
      return InOutElastic(time, duration, overshoot, period);
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
      return FlashValue(ease, time, duration, overshoot, period);
  }
  return t;
}

}  // namespace engine
