// The world clock: scaled and unscaled time, the clamp, and the fixed-step accumulator.

#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Counts fixed steps per frame and keeps what the clock said inside them.
class StepCounter : public Component {
 public:
  // Runs once for each fixed step the frame takes, so after a World::Step the counter holds that
  // frame's number of steps.
  void FixedUpdate() override {
    ++fixedThisFrame;
    fixedDeltas.push_back(GetTime().Delta());
    // Once false it stays false, so a single step outside the fixed phase is still visible after
    // many frames.
    insideFixedStep = insideFixedStep && GetTime().InFixedStep();
  }
  void Update() override {
    updateDelta = GetTime().Delta();
    updateInFixedStep = GetTime().InFixedStep();
  }

  int fixedThisFrame = 0;
  std::vector<float> fixedDeltas;
  bool insideFixedStep = true;
  // Starts at a value no test expects, as does updateInFixedStep, so an Update that never ran
  // would not pass for a correct one.
  float updateDelta = -1.0f;
  bool updateInFixedStep = true;
};

class FixedStepTest : public ::testing::Test {
 protected:
  FixedStepTest() : counter(world.CreateNode("clock").AddComponent<StepCounter>()) {
    world.Step(0.0f);  // Start runs; no time passes
  }

  // Fixed steps taken in each of the next frames of dt seconds.
  std::vector<int> StepsPerFrame(float dt, int frames) {
    // Resetting the counter before each frame gives steps per frame instead of a running total.
    std::vector<int> steps;
    for (int i = 0; i < frames; ++i) {
      counter.fixedThisFrame = 0;
      world.Step(dt);
      steps.push_back(counter.fixedThisFrame);
    }
    return steps;
  }

  // Must be declared before counter: members are initialised in this order, and counter's
  // initialiser creates its node in this world.
  World world;
  StepCounter& counter;
};

// The name becomes the test's suffix, so it must be unique and made of letters and digits. The
// length of expected also sets how many frames are run.
struct AccumulatorCase {
  const char* name;
  float dt;
  float timeScale;
  std::vector<int> expected;
};

class FixedStepCountTest : public FixedStepTest,
                           public ::testing::WithParamInterface<AccumulatorCase> {};

TEST_P(FixedStepCountTest, FixedStepsPerFrameFollowTheAccumulator) {
  world.GetTime().SetScale(GetParam().timeScale);
  EXPECT_EQ(StepsPerFrame(GetParam().dt, static_cast<int>(GetParam().expected.size())),
            GetParam().expected);
}

// The remainder carries over from frame to frame. At 0.05 s, two steps of 0.02 leave 0.01, so the
// next frame has 0.06 and takes three. A clamped frame of 0.3333 takes 16 steps and leaves 0.0133;
// the next has 0.3467 and takes 17.
INSTANTIATE_TEST_SUITE_P(
    Time, FixedStepCountTest,
    ::testing::Values(
        AccumulatorCase{"OneStepPerFixedFrame", 0.02f, 1.0f, {1, 1, 1, 1}},
        AccumulatorCase{"TwoThenThreeAtFiftyMilliseconds", 0.05f, 1.0f, {2, 3, 2, 3, 2, 3}},
        AccumulatorCase{"ShortFramesSaveUp", 0.008f, 1.0f, {0, 0, 1, 0, 1, 0, 0, 1}},
        AccumulatorCase{"HalfSpeedHalvesTheSteps", 0.04f, 0.5f, {1, 1, 1}},
        AccumulatorCase{"DoubleSpeedDoublesTheSteps", 0.02f, 2.0f, {2, 2, 2}},
        AccumulatorCase{"ScaleZeroStopsFixedSteps", 0.05f, 0.0f, {0, 0, 0, 0}},
        AccumulatorCase{"NegativeScaleCountsAsZero", 0.05f, -1.0f, {0, 0}},
        AccumulatorCase{"LongFrameIsClampedToAThirdOfASecond", 1.0f, 1.0f, {16, 17, 17}},
        AccumulatorCase{"HugeFrameIsClampedToo", 1000.0f, 1.0f, {16, 17, 17}},
        AccumulatorCase{"NegativeFrameCountsAsZero", -0.05f, 1.0f, {0, 0}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(FixedStepTest, DeltaInsideAFixedStepIsTheFixedStep) {
  world.Step(0.05f);
  ASSERT_EQ(counter.fixedDeltas.size(), 2u);
  for (float delta : counter.fixedDeltas) EXPECT_EQ(delta, Time::kFixedDelta);
  EXPECT_TRUE(counter.insideFixedStep);
  EXPECT_FALSE(counter.updateInFixedStep);
  // Update sees the whole frame's time again, not the 0.02 of the fixed steps just before it.
  EXPECT_FLOAT_EQ(counter.updateDelta, 0.05f);
  EXPECT_FALSE(world.GetTime().InFixedStep());
}

TEST_F(FixedStepTest, FixedElapsedTrailsFrameTimeByLessThanOneStep) {
  // Frames of 37 ms against steps of 20 ms leave a different remainder each time, up to 19 ms.
  // After 20 frames, at 740 ms, both clocks meet, which is where the rounding slack matters.
  for (int i = 0; i < 25; ++i) {
    world.Step(0.037f);
    const Time& time = world.GetTime();
    EXPECT_LE(time.FixedElapsed(), time.Elapsed() + 1e-5f);
    EXPECT_GT(time.FixedElapsed(), time.Elapsed() - Time::kFixedDelta);
  }
}

TEST(TimeTest, ScaledTimeFollowsTheScaleAndUnscaledTimeTheFrames) {
  World world;
  Time& time = world.GetTime();
  world.Step(0.1f);
  time.SetScale(0.5f);
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(time.Delta(), 0.05f);
  EXPECT_FLOAT_EQ(time.UnscaledDelta(), 0.1f);
  time.SetScale(0.0f);
  world.Step(0.1f);
  EXPECT_EQ(time.Delta(), 0.0f);
  EXPECT_FLOAT_EQ(time.UnscaledDelta(), 0.1f);
  // Scaled time is 0.1 + 0.05 + 0 and unscaled time three times 0.1; a frame at scale zero still
  // counts as a frame.
  EXPECT_NEAR(time.ElapsedPrecise(), 0.15, 1e-6);
  EXPECT_NEAR(time.UnscaledElapsedPrecise(), 0.3, 1e-6);
  EXPECT_EQ(time.FrameCount(), 3);
}

TEST(TimeTest, FrameTimeIsClampedBeforeScaling) {
  World world;
  Time& time = world.GetTime();
  time.SetScale(2.0f);
  // Scaling first would give 10 s and clamp it to kMaxDelta; clamping first lets the scaled delta
  // reach twice that.
  world.Step(5.0f);
  EXPECT_FLOAT_EQ(time.UnscaledDelta(), Time::kMaxDelta);
  EXPECT_FLOAT_EQ(time.Delta(), 2.0f * Time::kMaxDelta);
}

TEST(TimeTest, FrameCountStartsAtOneWithTheFirstStep) {
  World world;
  EXPECT_EQ(world.GetTime().FrameCount(), 0);
  world.Step(0.0f);
  EXPECT_EQ(world.GetTime().FrameCount(), 1);
}

}  // namespace
}  // namespace engine
