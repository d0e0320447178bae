#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using Loops = TweenTest;

struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  std::vector<float> values;  // after each frame of 0.25 s; cycle 1 s from 0 to 4, linear
};

TEST_F(Loops, EachLoopTypeOnAFixedTimeline) {
  const LoopCase cases[] = {
      // At a cycle's end the next cycle has begun: restart shows the start again, except
      // after the last cycle, which ends on the end value.
      {"restart", LoopType::Restart, 3, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4, 4}},
      {"yoyo", LoopType::Yoyo, 2, {1, 2, 3, 4, 3, 2, 1, 0, 0}},
      {"incremental", LoopType::Incremental, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    local.GetSystem<TweenSystem>();
    Box box;
    Tweens::To(box.Get(), box.Set(), 4.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    for (float expected : c.values) {
      local.Step(0.25f);
      EXPECT_NEAR(box.value, expected, 1e-4f);
    }
  }
}

TEST_F(Loops, YoyoPlaysTheSameEaseBackwards) {
  Box box;
  Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
  world.Step(0.25f);
  EXPECT_NEAR(box.value, 0.0625f, 1e-5f);
  Frames(4, 0.25f);  // 1.25 s: a quarter into the way back
  EXPECT_NEAR(box.value, 0.5625f, 1e-4f);
}

TEST_F(Loops, StepCompleteEveryCycleCompleteOnceAtTheEnd) {
  Box box;
  Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f)
      .SetLoops(3)
      .OnStepComplete(Note("step"))
      .OnComplete(Note("complete"));
  Frames(2, 0.25f);
  EXPECT_EQ(Joined(), "step");
  Frames(4, 0.25f);
  EXPECT_EQ(Joined(), "step step step complete");
}

TEST_F(Loops, InfiniteLoopsNeverComplete) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 1.0f, 0.25f)
                    .SetLoops(-1)
                    .OnStepComplete(Note("step"))
                    .OnComplete(Note("complete"));
  Frames(8, 0.25f);
  EXPECT_EQ(log.size(), 8u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 0);
  EXPECT_TRUE(tween.IsPlaying());
  tween.Complete();  // does nothing with infinite loops
  EXPECT_TRUE(tween.IsPlaying());
}

TEST_F(Loops, OneFrameCrossingSeveralCyclesJumpsAndRunsStepCompleteForEach) {
  Box box;
  Tweens::To(box.Get(), box.Set(), 1.0f, 0.1f)
      .SetEase(Ease::Linear)
      .SetLoops(-1)
      .OnStepComplete(Note("step"));
  world.Step(0.25f);  // cycles 1 and 2 end; half way through cycle 3
  EXPECT_EQ(Joined(), "step step");
  EXPECT_NEAR(box.value, 0.5f, 1e-4f);
}

TEST_F(Loops, FrameCrossingTheLastCycleEndsExactlyOnTheEndValue) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 2.0f, 0.1f)
                    .SetLoops(3, LoopType::Incremental)
                    .OnStepComplete(Note("step"))
                    .OnComplete(Note("complete"));
  world.Step(1.0f / 3.0f);
  EXPECT_EQ(box.value, 6.0f);
  EXPECT_EQ(Joined(), "step step step complete");
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Loops, IncrementalSpinOfASawKeepsTurning) {
  // +180 degrees about z every 0.25 s, forever, the shortest way from the start.
  Node& blade = world.CreateNode("Blade");
  Vec3 start = blade.EulerAngles();
  Tweens::Rotate(blade, start + Vec3(0, 0, 180), 0.25f)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
  for (int frame = 1; frame <= 41; ++frame) {
    world.Step(0.125f);
    float angle = std::fmod(90.0f * static_cast<float>(frame), 360.0f);
    // Compare rotations, not angles: the readback wraps to 0..360.
    Vec3 up = blade.Up();
    Vec3 expected = QuatFromZ(angle) * Vec3(0, 1, 0);
    ASSERT_NEAR(up.x, expected.x, 1e-3f) << "frame " << frame;
    ASSERT_NEAR(up.y, expected.y, 1e-3f) << "frame " << frame;
  }
}

}  // namespace
}  // namespace engine::testing
