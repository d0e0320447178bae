#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr Ease kAllEases[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,  Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
    Ease::InBack,      Ease::OutBack,   Ease::InOutBack,  Ease::InBounce,   Ease::OutBounce,
    Ease::InOutBounce, Ease::Flash,     Ease::InFlash,    Ease::OutFlash,   Ease::InOutFlash,
};

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneWithDefaults) {
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(static_cast<int>(ease));
    EXPECT_NEAR(EaseValue(ease, 0.0f, 2.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(EaseValue(ease, 2.0f, 2.0f), 1.0f, 1e-6f);
  }
}

struct Sample {
  Ease ease;
  float time;  // of a duration of 1
  float expected;
};

TEST(Ease, KnownValuesInsideTheCurve) {
  const Sample samples[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
      {Ease::OutExpo, 0.5f, 1.0f - std::pow(2.0f, -5.0f)},
      {Ease::InCirc, 0.6f, 0.2f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      // Back overshoots: below zero early on, above one late.
      {Ease::InBack, 0.2f, 0.04f * (2.70158f * 0.2f - 1.70158f)},
      {Ease::OutBack, 0.8f, 1.0f + 0.04f * (2.70158f * -0.2f + 1.70158f)},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(static_cast<int>(s.ease));
    EXPECT_NEAR(EaseValue(s.ease, s.time, 1.0f), s.expected, 1e-5f);
  }
}

TEST(Ease, ElasticOvershootsAndUsesItsDefaultPeriod) {
  // Out-elastic with amplitude 1.70158 and period 0.3 of the duration overshoots one.
  float peak = 0.0f;
  for (int i = 1; i < 100; ++i)
    peak = std::max(peak, EaseValue(Ease::OutElastic, static_cast<float>(i) / 100.0f, 1.0f));
  EXPECT_GT(peak, 1.1f);
  // The default period scales with the duration: the curve over 2 s at t is the curve over 1 s at
  // t/2.
  EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.6f, 2.0f), EaseValue(Ease::OutElastic, 0.3f, 1.0f),
              1e-5f);
  EXPECT_NEAR(EaseValue(Ease::InOutElastic, 0.8f, 2.0f), EaseValue(Ease::InOutElastic, 0.4f, 1.0f),
              1e-5f);
  // An explicit period of 0.3 s over 1 s is the default.
  EXPECT_NEAR(EaseValue(Ease::InElastic, 0.7f, 1.0f, kDefaultOvershoot, 0.3f),
              EaseValue(Ease::InElastic, 0.7f, 1.0f), 1e-6f);
}

TEST(Ease, FlashWithDefaultsEqualsLinearAndTheQuadEases) {
  for (int i = 0; i <= 20; ++i) {
    float t = static_cast<float>(i) / 20.0f;
    EXPECT_NEAR(EaseValue(Ease::Flash, t, 1.0f), t, 1e-6f);
    EXPECT_NEAR(EaseValue(Ease::InFlash, t, 1.0f), EaseValue(Ease::InQuad, t, 1.0f), 1e-6f);
    EXPECT_NEAR(EaseValue(Ease::OutFlash, t, 1.0f), EaseValue(Ease::OutQuad, t, 1.0f), 1e-6f);
    EXPECT_NEAR(EaseValue(Ease::InOutFlash, t, 1.0f), EaseValue(Ease::InOutQuad, t, 1.0f), 1e-6f);
  }
}

TEST(Ease, FlashStepsRiseAndFallAndAnEvenCountEndsOnTheStart) {
  // Two flashes: up to the end value at half time, back to the start at the end.
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.25f, 1.0f, 2.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.5f, 1.0f, 2.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.75f, 1.0f, 2.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f, 1.0f, 2.0f), 0.0f, 1e-6f);
  // The count is truncated: 3.9 flashes are 3, ending on the end value.
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f / 3.0f, 1.0f, 3.9f), 1.0f, 1e-5f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 2.0f / 3.0f, 1.0f, 3.9f), 0.0f, 1e-5f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f, 1.0f, 3.9f), 1.0f, 1e-6f);
}

TEST(Ease, FlashPeriodFadesOrGrowsTheSteps) {
  // Four flashes; the peaks at 1/4 and 3/4 of the time.
  float still = EaseValue(Ease::Flash, 0.75f, 1.0f, 4.0f, 0.0f);
  float fading = EaseValue(Ease::Flash, 0.75f, 1.0f, 4.0f, 0.5f);
  float growingEarly = EaseValue(Ease::Flash, 0.25f, 1.0f, 4.0f, -0.5f);
  float growingLate = EaseValue(Ease::Flash, 0.75f, 1.0f, 4.0f, -0.5f);
  EXPECT_NEAR(still, 1.0f, 1e-6f);
  EXPECT_LT(fading, still);
  EXPECT_LT(growingEarly, growingLate);
  // Both still end where the count says.
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f, 1.0f, 4.0f, 0.5f), 0.0f, 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f, 1.0f, 3.0f, -0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.0f, 1.0f, 3.0f, 0.5f), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
