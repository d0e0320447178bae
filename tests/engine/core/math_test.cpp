// Euler angles (degrees, z then x then y, read back in [0, 360)), angles between
// vectors, interpolation, look rotations and colours.

#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/random.h"

namespace engine {
namespace {

// Compares each component with an absolute tolerance, so a failure shows which axis is off.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Degrees of the rotation that takes a to b; in double, as acos near 1 is all noise in float.
double RotationAngleBetween(const Quat& a, const Quat& b) {
  // For unit quaternions the conjugate is the inverse, so this is the turn that remains after
  // undoing a.
  glm::dquat difference = glm::conjugate(glm::dquat(a)) * glm::dquat(b);
  // The vector part of a unit quaternion has the length sin(angle / 2), and w is cos(angle / 2).
  double sine = glm::length(glm::dvec3(difference.x, difference.y, difference.z));
  // Taking the absolute value of w makes q and -q count as one rotation and keeps the result
  // between 0 and 180 degrees.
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
  // 360 itself is not allowed, so a tiny negative angle that rounds up to a full turn when wrapped
  // would fail here.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(readBack[axis], 0.0f);
    EXPECT_LT(readBack[axis], 360.0f);
  }
  // Different triples can describe the same rotation, so the rotations are compared as well as the
  // numbers.
  EXPECT_LT(RotationAngleBetween(QuatFromEuler(readBack), QuatFromEuler(GetParam().given)), 0.001);
}

// Some triples come back changed. 370 and 725 lose whole turns and become 10 and 5. An x of 120
// lies past the vertical, so it reads 60 with y and z turned by 180. At x = 90 or -90 the z and y
// turns share one vertical axis and cannot be told apart: z reads 0 and y takes the whole turn, so
// {-90, 0, 25} gives {270, 25, 0}.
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
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(EulerConventionTest, RotationTurnsAboutZThenXThenY) {
  // z first takes +x to +y, then x takes +y to +z, then y takes +z to +x.
  ExpectNear(QuatFromEuler({90, 0, 90}) * Vec3(1, 0, 0), {0, 0, 1}, 1e-5f);
  // Traced: z takes +x to +y, x takes that to +z, and y takes that back to +x. Another order of
  // the three turns would end elsewhere.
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
    // Every fourth sample is moved to within one degree of the vertical, where y and z nearly
    // merge: i = 0, 8, 16 near +90 and i = 4, 12, 20 near -90.
    if (i % 4 == 0) given.x = (i % 8 == 0 ? 90.0f : -90.0f) - Random::Range(-1.0f, 1.0f);
    Quat rotation = QuatFromEuler(given);
    Vec3 euler = EulerFromQuat(rotation);
    // The angles need not equal the given ones, so the error is the turn between the two
    // rotations.
    double error = RotationAngleBetween(QuatFromEuler(euler), rotation);
    worst = std::max(worst, error);
    EXPECT_LT(error, 0.001) << "given " << given.x << "," << given.y << "," << given.z
                            << " read back " << euler.x << "," << euler.y << "," << euler.z;
    // Stops at the first failure, so that a broken conversion does not print up to a thousand
    // messages.
    if (error >= 0.001) break;
  }
  // Stores the largest error with the test result, which shows how close a passing run came to the
  // limit.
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
  // Alpha is blended like the other channels: black's 1 and the target's 0 give 0.5.
  Color mid = Lerp(Color::Black(), Color{1, 0.5f, 0, 0}, 0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.g, 0.25f);
  EXPECT_FLOAT_EQ(mid.b, 0.0f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  // Compared exactly: at t = 0 and t = 1 the blend must return its end colours without rounding
  // error.
  EXPECT_EQ(Lerp(Color::Red(), Color::Blue(), 0.0f), Color::Red());
  EXPECT_EQ(Lerp(Color::Red(), Color::Blue(), 1.0f), Color::Blue());
}

TEST(ColorTest, HexIsEightUppercaseDigitsRoundedLikeTheBytes) {
  EXPECT_EQ(ColorToHex(Color::White()), "FFFFFFFF");
  EXPECT_EQ(ColorToHex(Color{1.0f, 0.5f, 0.0f, 0.0f}), "FF800000");   // 127.5 goes to the even 128
  // Digits run red, green, blue, alpha: 0.2 * 255 = 51 is 33, 0.6 * 255 = 153 is 99, 2.0 is held
  // at FF and -1.0 at 00.
  EXPECT_EQ(ColorToHex(Color{0.2f, 0.6f, 2.0f, -1.0f}), "3399FF00");  // out of range: clamped
}

struct SignedAngleCase {
  const char* name;
  Vec3 from;
  Vec3 to;
  Vec3 axis;
  float degrees;
};

class SignedAngleTest : public ::testing::TestWithParam<SignedAngleCase> {};

TEST_P(SignedAngleTest, FollowsTheRightHandRuleAboutTheAxis) {
  const SignedAngleCase& c = GetParam();
  EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.degrees, 1e-3f);
  // Checks the size of the angle another way, by removing the part of each vector along the axis,
  // which needs an axis of length 1. {1, 0, 5} and {0, 2, -3} about forward become {1, 0, 0} and
  // {0, 2, 0}, 90 degrees apart.
  EXPECT_NEAR(
      Angle(c.from - c.axis * glm::dot(c.from, c.axis), c.to - c.axis * glm::dot(c.to, c.axis)),
      std::abs(c.degrees), 1e-3f);
}

// The sign depends on the order of the vectors and on the side the axis points to. Exactly
// opposite vectors give +180, not -180. A vector that is zero or lies along the axis has no
// direction in the plane, and the answer is then 0 instead of NaN.
INSTANTIATE_TEST_SUITE_P(
    Math, SignedAngleTest,
    ::testing::Values(
        SignedAngleCase{"RightToUpIsPositiveAboutForward", kWorldRight, kWorldUp, kWorldForward,
                        90.0f},
        SignedAngleCase{"UpToRightIsNegativeAboutForward", kWorldUp, kWorldRight, kWorldForward,
                        -90.0f},
        SignedAngleCase{"TheOtherAxisFlipsTheSign", kWorldRight, kWorldUp, -kWorldForward, -90.0f},
        SignedAngleCase{"Same", kWorldUp, kWorldUp * 3.0f, kWorldForward, 0.0f},
        SignedAngleCase{"OppositeIsPlus180", kWorldUp, -kWorldUp, kWorldForward, 180.0f},
        SignedAngleCase{"OutOfPlanePartsAreIgnored", {1, 0, 5}, {0, 2, -3}, kWorldForward, 90.0f},
        // A machine leaning 30 degrees counter-clockwise on screen: its up comes back to the
        // world's up by turning 30 degrees the other way.
        SignedAngleCase{"TiltOfALeaningMachine", QuatFromZ(30.0f) * kWorldUp, kWorldUp,
                        kWorldForward, -30.0f},
        SignedAngleCase{"UpsideDownPastHalf", QuatFromZ(-170.0f) * kWorldUp, kWorldUp,
                        kWorldForward, 170.0f},
        SignedAngleCase{"ZeroVectorGivesZero", Vec3(0.0f), kWorldUp, kWorldForward, 0.0f},
        SignedAngleCase{"AlongTheAxisGivesZero", kWorldForward, kWorldUp, kWorldForward, 0.0f}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(AngleTest, DeltaAndLerpGoTheShortWayRound) {
  // 350 - 10 is 340, more than half a turn, so the short way is 340 - 360 = -20.
  EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(0.0f, 180.0f), 180.0f);
  // A half turn is equally short both ways; either form must come out as +180.
  EXPECT_FLOAT_EQ(DeltaAngle(0.0f, -180.0f), 180.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f);
  // The result is the start plus a share of the difference: 350 + 0.5 * 20.
  EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);  // not wrapped back to 0
  EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped
  // Each axis takes its own short way: y goes 20 up from 350, a quarter of which gives 355, and z
  // goes 180 up from 90, which gives 135.
  ExpectNear(LerpEulerShortest({0, 350, 90}, {0, 10, 270}, 0.25f), {0, 355, 135}, 1e-4f);
}

TEST(InterpolationTest, LerpClampsAndSlerpKeepsAnEvenTurn) {
  ExpectNear(Lerp(Vec3(0, 0, 0), Vec3(2, 4, 6), 0.5f), {1, 2, 3}, 1e-6f);
  ExpectNear(Lerp(Vec3(0, 0, 0), Vec3(2, 4, 6), 1.5f), {2, 4, 6}, 1e-6f);
  ExpectNear(Lerp(Vec3(1, 1, 1), Vec3(2, 4, 6), -1.0f), {1, 1, 1}, 1e-6f);
  Vec2 flat = Lerp(Vec2(0, 0), Vec2(4, 2), 0.25f);
  EXPECT_FLOAT_EQ(flat.x, 1.0f);
  EXPECT_FLOAT_EQ(flat.y, 0.5f);

  // A quarter of the way from right (length 1) to up (length 3): 22.5 degrees, length 1.5.
  Vec3 turned = Slerp(kWorldRight, kWorldUp * 3.0f, 0.25f);
  EXPECT_NEAR(glm::length(turned), 1.5f, 1e-5f);
  EXPECT_NEAR(SignedAngle(kWorldRight, turned, kWorldForward), 22.5f, 1e-3f);
  Vec3 halfway = Slerp(kWorldUp, -kWorldUp, 0.5f);  // opposite: some square axis
  EXPECT_NEAR(glm::length(halfway), 1.0f, 1e-5f);
  // Any axis square to up will do for a half turn, so the test asks only that the midpoint is
  // perpendicular to up.
  EXPECT_NEAR(glm::dot(halfway, kWorldUp), 0.0f, 1e-5f);
  // A zero vector has no direction to turn from, so the result is the plain blend, half of up.
  ExpectNear(Slerp(Vec3(0.0f), kWorldUp, 0.5f), {0, 0.5f, 0}, 1e-6f);

  // Rotations go the short way, also when given as the negated quaternion.
  Quat from = QuatFromZ(10.0f);
  // The negated quaternion is the same 350 degree turn. The short way from 10 to 350 passes
  // through 0, the long way through 180.
  Quat to = -QuatFromZ(350.0f);
  for (Quat mid : {Slerp(from, to, 0.5f), Lerp(from, to, 0.5f)}) {
    EXPECT_LT(RotationAngleBetween(mid, kIdentity), 1e-2);
  }
  // An even turn covers a quarter of 90 degrees at t = 0.25, which is 22.5; in the next check t =
  // 7 is held at 1.
  EXPECT_LT(RotationAngleBetween(Slerp(kIdentity, QuatFromZ(90.0f), 0.25f), QuatFromZ(22.5f)),
            1e-3);
  EXPECT_LT(RotationAngleBetween(Slerp(kIdentity, QuatFromZ(90.0f), 7.0f), QuatFromZ(90.0f)), 1e-3);
}

TEST(LookRotationTest, PointsForwardAndKeepsTheWorldUpUp) {
  // Several directions are not of unit length, such as {0, -3, 4} with length 5, so LookRotation
  // must cope with any length.
  const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, -3, 4}, {-2, 5, -1}, {0.3f, -0.2f, -7}};
  for (const Vec3& direction : directions) {
    Quat look = LookRotation(direction);
    ExpectNear(look * kWorldForward, glm::normalize(direction), 1e-5f);
    EXPECT_NEAR(glm::dot(look * kWorldRight, kWorldUp), 0.0f, 1e-5f);  // no roll
    EXPECT_GT(glm::dot(look * kWorldUp, kWorldUp), 0.0f);              // not upside down
  }
  EXPECT_LT(RotationAngleBetween(LookRotation(kWorldForward), kIdentity), 1e-3);
  // A camera looking straight down keeps the world's right as its right.
  Quat down = LookRotation(-kWorldUp);
  ExpectNear(down * kWorldForward, -kWorldUp, 1e-5f);
  // Looking along the up vector leaves the sideways direction undefined, as the cross product of
  // the two is zero. This pins down which right is chosen there.
  ExpectNear(down * kWorldRight, kWorldRight, 1e-5f);
  // Any up may be asked for.
  Quat sideways = LookRotation(kWorldForward, kWorldRight);
  ExpectNear(sideways * kWorldUp, kWorldRight, 1e-5f);
  // With no direction to look in, the answer is the identity and not a quaternion of NaNs.
  EXPECT_LT(RotationAngleBetween(LookRotation(Vec3(0.0f)), kIdentity), 1e-6);
}

}  // namespace
}  // namespace engine
