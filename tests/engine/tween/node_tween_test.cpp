/*
 * Checks where tweens have brought nodes and plain values after a given time: rotations, moves,
 * scales, paths, and values reached through a getter and a setter. A test sets up its target,
 * starts a tween through Tweens, steps the world and compares the result with one worked out by
 * hand. Time passes only through those steps, many of them a quarter of a second, which floats add
 * up without error. Angles are read back from the node's up vector and compared modulo a full
 * turn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using NodeTweens = TweenTest;

// The z angle of a node turned about z only, as a signed angle of its up vector.
float ZAngle(const Node& node) {
  // Turned by a degrees about z, the up vector is (-sin a, cos a), so negating x gives back a. At
  // 90 degrees up is (-1, 0), and atan2(1, 0) is 90. The result lies between -180 and 180.
  Vec3 up = node.Up();
  return glm::degrees(std::atan2(-up.x, up.y));
}

// Brings an angle into the range above -180 up to and including 180: 540 becomes 180 and -270
// becomes 90. Differences need this near the half turn, where 179 and -179 are 358 apart as
// numbers but only 2 degrees as angles.
float Wrapped(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w > 180.0f) w -= 360.0f;
  if (w <= -180.0f) w += 360.0f;
  return w;
}

TEST_F(NodeTweens, FastRotationTakesTheShortestWayPerAxis) {
  struct Case {
    float from;
    float to;
    float change;  // expected
  };
  // The difference is first reduced by full turns, then taken the short way: 10 to 350 is 340, so
  // -20, and 0 to 540 is 180. An exact half turn keeps its sign, so 90 to -90 goes down.
  const Case cases[] = {
      {0, 360, 0},   {10, 350, -20},  {350, 10, 20},  {0, 180, 180},
      {0, 540, 180}, {90, -90, -180}, {30, 300, -90}, {0, 720, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    World local;
    Node& node = local.CreateNode("Spinner");
    node.SetEulerAngles(Vec3(0, 0, c.from));
    Tweens::Rotate(node, Vec3(0, 0, c.to), 1.0f).SetEase(Ease::Linear);
    local.Step(0.25f);
    // Checked on the way and not at the end, because +180 and -180 end on the same angle; after a
    // quarter they are 45 and -45.
    EXPECT_NEAR(Wrapped(ZAngle(node) - c.from), Wrapped(c.change * 0.25f), 1e-2f);
    local.Step(0.25f);
    EXPECT_NEAR(Wrapped(ZAngle(node) - c.from), Wrapped(c.change * 0.5f), 1e-2f);
  }
}

TEST_F(NodeTweens, BeyondThreeSixtyTakesTheChangeAsGiven) {
  Node& node = world.CreateNode("Spinner");
  // The same target without Beyond360 would not move at all, as the case from 0 to 720 above
  // shows.
  Tweens::Rotate(node, Vec3(0, 0, 720), 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear);
  const float expected[] = {180, 0, 180, 0};  // two full turns
  for (float angle : expected) {
    world.Step(0.25f);
    EXPECT_NEAR(Wrapped(ZAngle(node) - angle), 0.0f, 1e-2f);
  }
  // Half way through the first quarter it is at 90: it really turned, not stood still.
  Node& other = world.CreateNode("Other");
  Tweens::Rotate(other, Vec3(0, 0, 360), 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear);
  world.Step(0.25f);
  EXPECT_NEAR(ZAngle(other), 90.0f, 1e-2f);
}

TEST_F(NodeTweens, LocalRotationUnderATurnedParent) {
  Node& parent = world.CreateNode("Parent");
  parent.SetEulerAngles(Vec3(0, 0, 90));
  Node& child = world.CreateNode("Child", &parent);
  Tweens::LocalRotate(child, Vec3(0, 0, 90), 0.5f);
  Frames(2, 0.25f);
  EXPECT_NEAR(child.LocalEulerAngles().z, 90.0f, 1e-3f);
  // 90 from the parent plus 90 of its own. The difference is wrapped because a half turn may be
  // read back as -180.
  EXPECT_NEAR(Wrapped(ZAngle(child) - 180.0f), 0.0f, 1e-2f);
}

TEST_F(NodeTweens, QuaternionRotationSlerpsTheShortWay) {
  Node& node = world.CreateNode("Turner");
  Tweens::RotateQuaternion(node, QuatFromZ(90), 1.0f).SetEase(Ease::Linear);
  Frames(2, 0.25f);
  EXPECT_NEAR(ZAngle(node), 45.0f, 1e-2f);
  Frames(2, 0.25f);
  EXPECT_NEAR(ZAngle(node), 90.0f, 1e-2f);
}

TEST_F(NodeTweens, MovesScalesAndSingleAxes) {
  Node& parent = world.CreateNode("Parent");
  parent.SetPosition(Vec3(10, 0, 0));
  Node& node = world.CreateNode("Node", &parent);
  // The target is in world space: with the parent at x = 10 the node ends at local (2, 2, 0).
  // LocalMove below takes its target relative to the parent.
  Tweens::Move(node, Vec3(12, 2, 0), 0.5f);
  Node& local = world.CreateNode("Local", &parent);
  Tweens::LocalMove(local, Vec3(1, 1, 1), 0.5f);
  Node& scaled = world.CreateNode("Scaled");
  Tweens::Scale(scaled, 3.0f, 0.5f);
  Node& axis = world.CreateNode("Axis");
  axis.SetPosition(Vec3(0, 5, 7));
  // Only x has a target; y and z must still be 5 and 7 at the end.
  Tweens::MoveX(axis, 4.0f, 0.5f);
  Frames(2, 0.25f);
  EXPECT_NEAR(glm::distance(node.Position(), Vec3(12, 2, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(local.LocalPosition(), Vec3(1, 1, 1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(scaled.LocalScale(), Vec3(3, 3, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(axis.Position(), Vec3(4, 5, 7)), 0.0f, 1e-5f);
}

TEST_F(NodeTweens, RelativeMoveAddsToTheStart) {
  Node& node = world.CreateNode("Node");
  node.SetPosition(Vec3(1, 1, 0));
  Tweens::Move(node, Vec3(2, 0, 0), 0.5f).SetRelative();
  Frames(2, 0.25f);
  EXPECT_NEAR(glm::distance(node.Position(), Vec3(3, 1, 0)), 0.0f, 1e-5f);
}

TEST_F(NodeTweens, PathThroughThreePointsStartsAtTheCurrentPosition) {
  Node& node = world.CreateNode("Cloth");
  node.SetLocalPosition(Vec3(0, 0, 0));
  // Only two points are given; the node's own position becomes the first of the three.
  const Vec3 points[] = {Vec3(1, 1, 0), Vec3(2, 0, 0)};
  Tweens::LocalPath(node, points, 1.0f).SetEase(Ease::Linear);
  std::vector<Vec3> seen;
  // Steps of 1/32 add up to exactly 1 in floats, so the last one lands on the end of the path.
  for (int i = 0; i < 32; ++i) {
    world.Step(1.0f / 32.0f);
    seen.push_back(node.LocalPosition());
  }
  EXPECT_NEAR(glm::distance(seen.back(), Vec3(2, 0, 0)), 0.0f, 1e-5f);
  // It passes through the middle point.
  float nearest = 1e9f;
  // The positions seen are samples: the path is at least 2.83 long, so steps are about 0.09, and
  // the nearest sample may miss the point by half of that.
  for (const Vec3& p : seen) nearest = std::min(nearest, glm::distance(p, Vec3(1, 1, 0)));
  EXPECT_LT(nearest, 0.05f);
  // Even speed: equal time, equal distance along the curve, the first step leaving
  // from where the node was (the origin, not the first given point).
  float total = 0.0f;
  Vec3 previous(0.0f);
  std::vector<float> steps;
  for (const Vec3& p : seen) {
    steps.push_back(glm::distance(previous, p));
    total += steps.back();
    previous = p;
  }
  float mean = total / static_cast<float>(steps.size());
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_NEAR(steps[i], mean, mean * 0.05f) << "step " << i;
}

TEST_F(NodeTweens, PathDoesNotRepeatAPointTheNodeIsAlreadyOn) {
  Node& node = world.CreateNode("Mover");
  node.SetPosition(Vec3(0, 0, 0));
  const Vec3 points[] = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0)};
  Tweens::Path(node, points, 1.0f, PathKind::Linear).SetEase(Ease::Linear);
  world.Step(0.25f);  // a quarter of the 8 units: 2 along x
  EXPECT_NEAR(glm::distance(node.Position(), Vec3(2, 0, 0)), 0.0f, 1e-5f);
  Frames(2, 0.25f);  // three quarters: 2 up the second leg
  EXPECT_NEAR(glm::distance(node.Position(), Vec3(4, 2, 0)), 0.0f, 1e-5f);
}

TEST_F(NodeTweens, FlashWithTwoStepsReturnsToTheStart) {
  Node& node = world.CreateNode("Box");
  // The 2 is the number of flashes: up to 4 at half time, then back to 0, where the finished tween
  // leaves the node.
  Tweens::MoveX(node, 4.0f, 1.0f).SetEase(Ease::Flash, 2.0f);
  const float expected[] = {2, 4, 2, 0};
  for (float x : expected) {
    world.Step(0.25f);
    EXPECT_NEAR(node.Position().x, x, 1e-5f);
  }
}

TEST_F(NodeTweens, BodyRotationIsAPlainFloatWithoutWrapping) {
  // The change from 30 to -330 is a full turn. A node rotation would reduce it to nothing, while
  // here each degree must reach the setter.
  float degrees = 30.0f;
  std::vector<float> moves;
  Tweens::Rotation2D([&] { return degrees; },
                     [&](float d) {
                       moves.push_back(d);
                       degrees = d;
                     },
                     30.0f - 360.0f, 0.5f)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateKind::Fixed)
      .SetDelay(0.04f);
  // 0.6 s in all: the delay of 0.04 and the duration of 0.5 end after 27 steps, and the last three
  // must not call the setter again.
  Frames(30, 0.02f);
  // The delay ends on the second fixed step, which applies the start; then 25 steps of 0.02 s.
  ASSERT_EQ(moves.size(), 26u);
  EXPECT_EQ(moves[0], 30.0f);
  // One step of 0.02 s is 4 % of the duration, so 14.4 degrees down to 15.6.
  EXPECT_NEAR(moves[1], 30.0f - 360.0f * 0.04f, 1e-3f);
  EXPECT_EQ(moves.back(), -330.0f);
}

TEST_F(NodeTweens, GenericKindsFillClampAlphaAndSnapping) {
  Color color{0.2f, 0.4f, 0.6f, 0.0f};
  Tweens::Alpha([&] { return color; }, [&](Color c) { color = c; }, 1.0f, 0.5f)
      .SetEase(Ease::Linear);
  float fill = 0.5f;
  // The end value 2 lies beyond a full fill, so without clamping the tween would finish at 2 and
  // not at 1.
  Tweens::Fill([&] { return fill; }, [&](float f) { fill = f; }, 2.0f, 0.5f).SetEase(Ease::OutBack);
  float x = 0.0f;
  std::vector<float> xs;
  Tweens::Anchored([&] { return x; },
                   [&](float v) {
                     x = v;
                     xs.push_back(v);
                   },
                   5.0f, 1.0f, true)
      .SetEase(Ease::Linear);
  Vec2 v2(0.0f);
  Tweens::To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(2, 4), 0.5f);
  int counter = 0;
  Tweens::To([&] { return counter; }, [&](int v) { counter = v; }, 7, 0.5f);
  world.Step(0.25f);
  EXPECT_NEAR(color.a, 0.5f, 1e-5f);
  // The setter receives a whole colour, so the channels that are not tweened must come through
  // unchanged.
  EXPECT_EQ(color.r, 0.2f);
  world.Step(0.25f);
  EXPECT_LE(fill, 1.0f);
  EXPECT_EQ(fill, 1.0f);
  EXPECT_EQ(v2, Vec2(2, 4));
  EXPECT_EQ(counter, 7);
  // The anchored tween lasts 1 s, twice as long as the others, and needs two more quarters.
  Frames(2, 0.25f);
  // 1.25 rounds to 1, 2.5 to 2 (half to even), 3.75 to 4, then 5.
  EXPECT_EQ(xs, (std::vector<float>{1, 2, 4, 5}));
}

}  // namespace
}  // namespace engine::testing
