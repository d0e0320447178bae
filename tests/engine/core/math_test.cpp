// Euler angles (degrees, z then x then y, read back in [0, 360)) and colours.

#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/random.h"

namespace engine {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Degrees of the rotation that takes a to b; in double, as acos near 1 is all noise in float.
double RotationAngleBetween(const Quat& a, const Quat& b) {
  glm::dquat difference = glm::conjugate(glm::dquat(a)) * glm::dquat(b);
  double sine = glm::length(glm::dvec3(difference.x, difference.y, difference.z));
  return glm::degrees(2.0 * std::atan2(sine, std::abs(difference.w)));
}

struct EulerCase {
  const char* name;
  Vec3 given;
  Vec3 readBack;  // what EulerFromQuat(QuatFromEuler(given)) gives
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, AnglesReadBackInTheCanonicalRange) {
  Vec3 readBack = EulerFromQuat(QuatFromEuler(GetParam().given));
  ExpectNear(readBack, GetParam().readBack, 2e-3f);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(readBack[axis], 0.0f);
    EXPECT_LT(readBack[axis], 360.0f);
  }
  EXPECT_LT(RotationAngleBetween(QuatFromEuler(readBack), QuatFromEuler(GetParam().given)), 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Math, EulerTest,
    ::testing::Values(EulerCase{"Identity", {0, 0, 0}, {0, 0, 0}},
                      EulerCase{"XOnly", {30, 0, 0}, {30, 0, 0}},
                      EulerCase{"YOnly", {0, 45, 0}, {0, 45, 0}},
                      EulerCase{"ZOnly", {0, 0, 60}, {0, 0, 60}},
                      EulerCase{"AllThree", {10, 20, 30}, {10, 20, 30}},
                      EulerCase{"NegativeWrapsUp", {-30, -45, -60}, {330, 315, 300}},
                      EulerCase{"OverAFullTurnWrapsDown", {0, 370, 725}, {0, 10, 5}},
                      EulerCase{"HalfTurnAboutY", {0, 180, 0}, {0, 180, 0}},
                      EulerCase{"XPastTheVerticalFlipsYAndZ", {120, 0, 0}, {60, 180, 180}},
                      EulerCase{"AlmostStraightUp", {89, 30, 40}, {89, 30, 40}},
                      EulerCase{"StraightUpPutsTheTurnInY", {90, 30, 0}, {90, 30, 0}},
                      EulerCase{"StraightDownPutsTheTurnInY", {-90, 0, 25}, {270, 25, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EulerConventionTest, RotationTurnsAboutZThenXThenY) {
  // z first takes +x to +y, then x takes +y to +z, then y takes +z to +x.
  ExpectNear(QuatFromEuler({90, 0, 90}) * Vec3(1, 0, 0), {0, 0, 1}, 1e-5f);
  ExpectNear(QuatFromEuler({90, 90, 90}) * Vec3(1, 0, 0), {1, 0, 0}, 1e-5f);
  ExpectNear(QuatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0}, 1e-5f);
  // The single-axis rotations are counter-clockwise seen from the positive axis.
  ExpectNear(QuatFromEuler({90, 0, 0}) * Vec3(0, 1, 0), {0, 0, 1}, 1e-5f);
  ExpectNear(QuatFromEuler({0, 0, 90}) * Vec3(1, 0, 0), {0, 1, 0}, 1e-5f);
  ExpectNear(QuatFromZ(90) * Vec3(1, 0, 0), {0, 1, 0}, 1e-5f);
}

TEST(EulerRoundTripTest, AnyRotationSurvivesTheTripThroughEulerAngles) {
  // Seeded, so the same thousand rotations every run, gimbal neighbourhood included.
  Random::Seed(1234);
  double worst = 0.0;
  for (int i = 0; i < 1000; ++i) {
    Vec3 given(Random::Range(-180.0f, 180.0f), Random::Range(-360.0f, 360.0f),
               Random::Range(-360.0f, 360.0f));
    if (i % 4 == 0) given.x = (i % 8 == 0 ? 90.0f : -90.0f) - Random::Range(-1.0f, 1.0f);
    Quat rotation = QuatFromEuler(given);
    Vec3 euler = EulerFromQuat(rotation);
    double error = RotationAngleBetween(QuatFromEuler(euler), rotation);
    worst = std::max(worst, error);
    EXPECT_LT(error, 0.001) << "given " << given.x << "," << given.y << "," << given.z
                            << " read back " << euler.x << "," << euler.y << "," << euler.z;
    if (error >= 0.001) break;
  }
  RecordProperty("worst_error_degrees", std::to_string(worst));
}

TEST(ColorTest, ChannelToByteClampsScalesAndRoundsHalfToEven) {
  EXPECT_EQ(ChannelToByte(0.0f), 0);
  EXPECT_EQ(ChannelToByte(1.0f), 255);
  EXPECT_EQ(ChannelToByte(-0.5f), 0);
  EXPECT_EQ(ChannelToByte(2.0f), 255);
  EXPECT_EQ(ChannelToByte(0.5f), 128);         // 127.5 goes to the even 128
  EXPECT_EQ(ChannelToByte(0.5f / 255.0f), 0);  // 0.5 goes to the even 0
}

TEST(ColorTest, LerpBlendsEveryChannel) {
  Color mid = Lerp(Color::Black(), Color{1, 0.5f, 0, 0}, 0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.g, 0.25f);
  EXPECT_FLOAT_EQ(mid.b, 0.0f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  EXPECT_EQ(Lerp(Color::Red(), Color::Blue(), 0.0f), Color::Red());
  EXPECT_EQ(Lerp(Color::Red(), Color::Blue(), 1.0f), Color::Blue());
}

}  // namespace
}  // namespace engine
