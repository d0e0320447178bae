/*
 * Checks when tweens act inside the world's step: when a start value is read, how delays and
 * leftover time count, the order of callbacks, and which update phase and time scale move a tween.
 * Each test creates tweens, steps the world by chosen frame times and compares the animated values
 * and the shared log after each step. Frame times are picked so that the expected values can be
 * worked out by hand. Callbacks capture locals by reference, so those locals must outlive the
 * steps that run them.
 */
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using Lifecycle = TweenTest;

TEST_F(Lifecycle, DefaultEaseIsOutQuadAndTheFirstMoveComesWithTheNextPass) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 10.0f, 1.0f);
  EXPECT_TRUE(tween.IsPlaying());
  EXPECT_EQ(box.value, 0.0f);  // nothing moves before the first pass
  // OutQuad is 1 - (1 - t) squared: at t = 0.25 that is 0.4375, times 10 is 4.375.
  const float expected[] = {4.375f, 7.5f, 9.375f, 10.0f};
  for (float value : expected) {
    world.Step(0.25f);
    EXPECT_NEAR(box.value, value, 1e-5f);
  }
  EXPECT_FALSE(tween.IsActive());  // auto-killed at the end of the pass that completed it
}

TEST_F(Lifecycle, StartValueIsReadAtTheFirstUpdateNotAtCreation) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
  box.value = 6.0f;  // changed by other code before the tween's first update
  // Half way from 6 to 10 is 8; a start read at creation would give 5.
  Frames(2, 0.25f);
  EXPECT_NEAR(box.value, 8.0f, 1e-5f);
  (void)tween;
}

TEST_F(Lifecycle, TweenMadeInACallbackWaitsForTheNextPass) {
  Box first;
  Box second;
  // The zero duration makes this tween complete in the first step, so the second tween is made
  // while that pass is running.
  Tweens::To(first.Get(), first.Set(), 1.0f, 0.0f).OnComplete([&] {
    Tweens::To(second.Get(), second.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
  });
  world.Step(0.25f);
  EXPECT_EQ(first.value, 1.0f);
  // Still 0: the pass that created the tween does not update it. The next step gives it a full
  // 0.25 s, hence 2.5.
  EXPECT_EQ(second.value, 0.0f);
  world.Step(0.25f);
  EXPECT_NEAR(second.value, 2.5f, 1e-5f);
}

TEST_F(Lifecycle, DelayLeftoverCarriesIntoTheFirstUpdate) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 10.0f, 1.0f)
                    .SetEase(Ease::Linear)
                    .SetDelay(0.1f)
                    .OnStart(Note("start"));
  world.Step(0.0625f);
  EXPECT_EQ(box.value, 0.0f);
  // OnStart belongs to the end of the delay, not to creation or the first pass.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(tween.IsPlaying());  // waiting out the delay counts as playing
  world.Step(0.0625f);             // 0.025 s past the delay
  EXPECT_NEAR(box.value, 0.25f, 1e-4f);
  EXPECT_EQ(Joined(), "start");
}

TEST_F(Lifecycle, StartValueOfADelayedTweenIsReadWhenTheDelayEnds) {
  Box box;
  Tweens::To(box.Get(), box.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  world.Step(0.25f);
  box.value = 5.0f;
  world.Step(0.25f);  // the delay ends exactly here: the tween starts at 5
  EXPECT_NEAR(box.value, 5.0f, 1e-5f);
  // Half way from 5 to 10 is 7.5. A start read at creation would have given 5.
  Frames(2, 0.25f);
  EXPECT_NEAR(box.value, 7.5f, 1e-5f);
}

TEST_F(Lifecycle, ZeroDurationJumpsToTheEndOnItsFirstUpdate) {
  Box box;
  Tweens::To(box.Get(), box.Set(), 3.0f, 0.0f)
      .OnUpdate(Note("update"))
      .OnComplete(Note("complete"))
      .OnKill(Note("kill"));
  // Even with no duration nothing is written at creation; the jump waits for the step.
  EXPECT_EQ(box.value, 0.0f);
  world.Step(0.01f);
  EXPECT_EQ(box.value, 3.0f);
  EXPECT_EQ(Joined(), "update complete kill");
}

TEST_F(Lifecycle, CallbacksOfOneUpdateRunInOrderAndKillComesAtTheEndOfThePass) {
  Box box;
  Box other;
  Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f)
      .OnStart(Note("start"))
      .OnUpdate([&] { log.push_back(box.value == 1.0f ? "update(at end)" : "update"); })
      .OnStepComplete(Note("step"))
      .OnComplete(Note("complete"))
      .OnKill(Note("kill"));
  // Made second, updated second in the same pass: its update comes before the first one's kill.
  Tweens::To(other.Get(), other.Set(), 1.0f, 5.0f).OnUpdate(Note("other"));
  world.Step(0.25f);
  EXPECT_EQ(Joined(), "start update other");
  log.clear();
  world.Step(0.25f);
  // Start is not repeated. The kill comes after the other tween's update because it waits for the
  // end of the pass, while complete runs at once.
  EXPECT_EQ(Joined(), "update(at end) step complete other kill");
}

TEST_F(Lifecycle, SeveralTweensOnOneValueFightAndTheLastUpdatedWins) {
  Box box;
  // Value is given its start, so neither tween reads what the other wrote. Both write the box
  // every pass, and the one made second writes last: half way to -10 is -5.
  Tween first = Tweens::Value(0.0f, 10.0f, 1.0f, box.Set()).SetEase(Ease::Linear);
  Tween second = Tweens::Value(0.0f, -10.0f, 1.0f, box.Set()).SetEase(Ease::Linear);
  Frames(2, 0.25f);
  EXPECT_NEAR(box.value, -5.0f, 1e-5f);
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_TRUE(second.IsPlaying());
}

TEST_F(Lifecycle, TimeScaleStopsScaledTweensAndIgnoringTweensKeepGoing) {
  Box scaled;
  Box unscaled;
  Tweens::To(scaled.Get(), scaled.Set(), 1.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::To(unscaled.Get(), unscaled.Set(), 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateKind::Normal, true);
  world.GetTime().SetScale(0.0f);
  world.Step(0.25f);
  EXPECT_EQ(scaled.value, 0.0f);
  EXPECT_NEAR(unscaled.value, 0.25f, 1e-6f);
  // The 0.25 s step now counts as 0.5 s for the scaled tween, which catches up with the other at
  // 0.5.
  world.GetTime().SetScale(2.0f);
  world.Step(0.25f);
  EXPECT_NEAR(scaled.value, 0.5f, 1e-6f);
  EXPECT_NEAR(unscaled.value, 0.5f, 1e-6f);
}

// Records the box's value as the component's Update and LateUpdate see it.
class Watcher : public Component {
 public:
  // The three pointers are not owned and must be set before the first step, since Write uses them
  // unchecked.
  Box* normal = nullptr;
  Box* late = nullptr;
  std::vector<std::string>* log = nullptr;
  void Update() override { Write("update"); }
  void LateUpdate() override { Write("late"); }

 private:
  // Cast to int to keep the log short; the values used are whole numbers.
  void Write(const char* when) {
    log->push_back(std::string(when) + ":" + std::to_string(static_cast<int>(normal->value)) + "," +
                   std::to_string(static_cast<int>(late->value)));
  }
};

TEST_F(Lifecycle, NormalTweensRunAfterUpdateAndLateOnesAfterLateUpdate) {
  Box normal;
  Box late;
  auto& watcher = world.CreateNode("Watcher").AddComponent<Watcher>();
  watcher.normal = &normal;
  watcher.late = &late;
  watcher.log = &log;
  // Zero durations make each tween write once, in its first pass, so the log shows exactly where
  // in the frame that pass falls.
  Tweens::To(normal.Get(), normal.Set(), 8.0f, 0.0f);
  Tweens::To(late.Get(), late.Set(), 9.0f, 0.0f).SetUpdate(UpdateKind::Late);
  world.Step(0.1f);
  world.Step(0.1f);
  // In the first frame LateUpdate already sees the normal tween's 8 but not the late tween's 9,
  // which Update sees a frame later.
  EXPECT_EQ(Joined(), "update:0,0 late:8,0 update:8,9 late:8,9");
}

TEST_F(Lifecycle, FixedTweensMoveOnlyInFixedStepsAndNotAtTimeScaleZero) {
  Box box;
  // One fixed step of 0.02 s is a fifth of the duration, so each step adds 0.2.
  Tweens::To(box.Get(), box.Set(), 1.0f, 0.1f).SetEase(Ease::Linear).SetUpdate(UpdateKind::Fixed);
  world.Step(0.01f);  // no fixed step yet
  EXPECT_EQ(box.value, 0.0f);
  world.Step(0.01f);  // the first fixed step of 0.02
  EXPECT_NEAR(box.value, 0.2f, 1e-5f);
  world.Step(0.05f);  // two more
  EXPECT_NEAR(box.value, 0.6f, 1e-5f);
  world.GetTime().SetScale(0.0f);
  // At scale zero no time reaches the fixed steps, so the 0.01 s left over from before is still
  // there afterwards.
  Frames(5, 0.05f);
  EXPECT_NEAR(box.value, 0.6f, 1e-5f);
  world.GetTime().SetScale(1.0f);
  world.Step(0.03f);  // 0.01 left over + 0.03: two steps, to the end
  EXPECT_NEAR(box.value, 1.0f, 1e-5f);
}

TEST_F(Lifecycle, DestroyedTargetNodeKillsTheTweenQuietly) {
  Node& node = world.CreateNode("Mover");
  Tween tween = Tweens::Move(node, Vec3(4, 0, 0), 1.0f)
                    .SetEase(Ease::Linear)
                    .OnComplete(Note("complete"))
                    .OnKill(Note("kill"));
  world.Step(0.25f);
  EXPECT_NEAR(node.Position().x, 1.0f, 1e-5f);
  world.Destroy(node);  // goes at the end of the next frame
  // The node is still there during this pass and goes at the end of the frame, so the kill shows
  // up one step later.
  world.Step(0.25f);
  EXPECT_TRUE(log.empty());
  world.Step(0.25f);
  EXPECT_EQ(Joined(), "kill");
  EXPECT_FALSE(tween.IsActive());
  // More steps must neither repeat the kill nor run complete.
  Frames(4, 0.25f);
  EXPECT_EQ(Joined(), "kill");
}

TEST_F(Lifecycle, GenericTweenWithATargetStopsWhenTheTargetGoes) {
  Box box;
  Node& owner = world.CreateNode("Owner");
  // The box has no link to the node; SetTarget alone ties the tween's life to it.
  Tween tween = Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f).SetTarget(&owner).OnKill(Note("kill"));
  world.Step(0.25f);
  world.DestroyImmediate(owner);
  float before = box.value;
  world.Step(0.25f);
  // Exact equality: the pass must notice the missing target before it writes another value.
  EXPECT_EQ(box.value, before);
  EXPECT_EQ(Joined(), "kill");
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Lifecycle, DelayedCallLoopedTwiceRunsAtEachIntervalAndFollowsTheTimeScale) {
  struct Case {
    float scale;
    std::vector<int> framesRun;  // frames of 0.125 s after which the action has run
  };
  // 0.25 s is two frames of 0.125 s at full speed and four at half speed.
  const Case cases[] = {{1.0f, {2, 4}}, {0.5f, {4, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    World local;
    local.GetSystem<TweenSystem>();
    local.GetTime().SetScale(c.scale);
    int runs = 0;
    std::vector<int> ranAt;
    // Declared outside the loop because the action reads it by reference to record the current
    // frame.
    int frame = 0;
    Tween call = Tweens::DelayedCall(0.25f, [&] {
                   ++runs;
                   ranAt.push_back(frame);
                 }).SetLoops(2);
    // Runs past frame 8, the last expected call, so an extra third call would be caught.
    for (frame = 1; frame <= 10; ++frame) local.Step(0.125f);
    EXPECT_EQ(ranAt, c.framesRun);
    EXPECT_FALSE(call.IsActive());
  }
}

TEST_F(Lifecycle, DelayedCallStopsWithTimeScaleZero) {
  int runs = 0;
  Tweens::DelayedCall(0.1f, [&] { ++runs; });
  world.GetTime().SetScale(0.0f);
  // Ten times the interval passes in real time, yet none of it counts; the single step after the
  // scale is restored is enough.
  Frames(10, 0.1f);
  EXPECT_EQ(runs, 0);
  world.GetTime().SetScale(1.0f);
  world.Step(0.1f);
  EXPECT_EQ(runs, 1);
}

TEST_F(Lifecycle, KillInsideThePassTakesEffectAtOnce) {
  Box first;
  Box second;
  // Declared first so that the callback can capture it, but assigned after the other tween is
  // made, which puts the victim later in the pass.
  Tween victim;
  Tweens::To(first.Get(), first.Set(), 1.0f, 1.0f).OnUpdate([&] { victim.Kill(); });
  victim = Tweens::To(second.Get(), second.Set(), 1.0f, 1.0f).OnKill(Note("kill"));
  world.Step(0.25f);
  EXPECT_EQ(second.value, 0.0f);  // killed before its turn in the same pass
  EXPECT_EQ(Joined(), "kill");
  EXPECT_FALSE(victim.IsActive());
}

}  // namespace
}  // namespace engine::testing
