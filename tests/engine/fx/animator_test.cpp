// The animation controller poses its node while enabled and stops where it is when disabled.

#include "engine/fx/animator.h"

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/scene/scene.h"

namespace engine::test {
namespace {

// Configures an Animator from JSON on a node resting at (1, 2, 3) and checks the pose it gives.
// Some tests let the world run at 60 frames a second, so the pose depends on time spent enabled;
// the parameterised ones call Sample with an exact time and need no frame.
constexpr float kFrame = 1.0f / 60.0f;

class AnimatorTest : public ::testing::Test {
 protected:
  Animator& AddAnimator(const char* fields) {
    Node& node = world.CreateNode("Cat");
    node.SetLocalPosition({1, 2, 3});
    auto animator = std::make_unique<Animator>();
    // The node is placed and the fields are read before the component is attached, so the animator
    // has its settings and its rest position from the moment it joins the world.
    EXPECT_TRUE(ReadFieldsFromJson(fields, *animator).ok());
    return static_cast<Animator&>(node.AttachComponent(std::move(animator)));
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }
  World world;
};

TEST_F(AnimatorTest, BobsAboutTheRestPositionWhileEnabled) {
  Animator& animator =
      AddAnimator(R"({"motion": "Bob", "axis": [0, 1, 0], "amplitude": 0.5, "frequency": 1})");
  Node& node = animator.GetNode();
  // At one cycle a second, 15 frames are 0.25 s, which puts y at 2 + 0.5. The 30 frames further on
  // reach 0.75 s, the bottom at 2 - 0.5.
  Run(15);  // a quarter cycle: the top of the swing
  EXPECT_NEAR(node.LocalPosition().y, 2.5f, 1e-3f);
  EXPECT_FLOAT_EQ(node.LocalPosition().x, 1.0f);
  Run(30);
  EXPECT_NEAR(node.LocalPosition().y, 1.5f, 1e-3f);
}

TEST_F(AnimatorTest, DisabledItStopsAndLeavesThePose) {
  Animator& animator = AddAnimator(R"({"motion": "Spin", "axis": [0, 0, 1], "speed": 90})");
  Node& node = animator.GetNode();
  Run(30);
  EXPECT_NEAR(node.LocalEulerAngles().z, 45.0f, 0.1f);
  animator.SetEnabled(false);
  Quat pose = node.LocalRotation();
  Run(30);
  EXPECT_EQ(node.LocalRotation(), pose);
  // Only enabled time counts: 30 frames before and 30 after make one second and 90 degrees. Had
  // the clock run on while disabled, the angle would be 135.
  animator.SetEnabled(true);
  Run(30);
  EXPECT_NEAR(node.LocalEulerAngles().z, 90.0f, 0.1f) << "resumes from where it stopped";
}

struct MotionCase {
  const char* fields;
  float t;
  Vec3 position;
  Vec3 euler;
  Vec3 scale;
};

class AnimatorMotionTest : public AnimatorTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(AnimatorMotionTest, SamplesTheMotion) {
  const MotionCase& c = GetParam();
  Animator& animator = AddAnimator(c.fields);
  animator.Sample(c.t);
  const Node& node = animator.GetNode();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(node.LocalPosition()[i], c.position[i], 1e-4f);
    EXPECT_NEAR(node.LocalEulerAngles()[i], c.euler[i], 1e-2f);
    EXPECT_NEAR(node.LocalScale()[i], c.scale[i], 1e-4f);
  }
}

// The bob axis has length 2 but x rises by 1, from 1 to 2, so only the axis direction counts and
// the amplitude sets the distance. At 0.25 s bob and sway are at their peak; the pulse gets there
// at time 0 through its phase of 0.25, giving a scale of 1 + 0.5.
INSTANTIATE_TEST_SUITE_P(
    Motions, AnimatorMotionTest,
    ::testing::Values(MotionCase{R"({"motion": "Bob", "axis": [2, 0, 0], "amplitude": 1})",
                                 0.25f,
                                 {2, 2, 3},
                                 {},
                                 Vec3(1)},
                      MotionCase{R"({"motion": "Sway", "axis": [0, 0, 1], "amplitude": 30})",
                                 0.25f,
                                 {1, 2, 3},
                                 {0, 0, 30},
                                 Vec3(1)},
                      MotionCase{R"({"motion": "Spin", "axis": [0, 1, 0], "speed": 90})",
                                 1.0f,
                                 {1, 2, 3},
                                 {0, 90, 0},
                                 Vec3(1)},
                      MotionCase{R"({"motion": "Pulse", "amplitude": 0.5, "phase": 0.25})",
                                 0.0f,
                                 {1, 2, 3},
                                 {},
                                 Vec3(1.5f)}));

}  // namespace
}  // namespace engine::test
