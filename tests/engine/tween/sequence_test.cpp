/*
 * Checks how a sequence places tweens, gaps and callbacks on one timeline and plays them as a
 * unit. A test builds the sequence, then steps the world; the sequence moves its playhead and
 * drives its children, whose values land in boxes or nodes. Callbacks leave times or notes that
 * are compared afterwards. Building has to be finished before the first update, and from then on
 * the children follow the sequence and not calls made on them directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using Sequences = TweenTest;

TEST_F(Sequences, AppendJoinAfterIntervalInsertAndCallbacksPlaceEachChild) {
  std::map<std::string, float> started;
  std::map<std::string, float> completed;
  Box a, b, c, d;
  // The name is captured by copy, because the parameter is gone when the callbacks run; the two
  // maps are captured by reference and outlive the stepping.
  auto child = [&](Box& box, const char* name, float duration) {
    return Tweens::To(box.Get(), box.Set(), 1.0f, duration)
        .OnStart([&, name] { started[name] = Now(); })
        .OnComplete([&, name] { completed[name] = Now(); });
  };
  TweenSequence sequence = Tweens::Sequence();
  sequence
      .Append(child(a, "a", 1.0f))         // 0 .. 1
      .AppendInterval(0.5f)                // 1 .. 1.5 empty
      .Join(child(b, "b", 0.25f))          // at the interval's start: 1 .. 1.25
      .Append(child(c, "c", 0.5f))         // at the end: 1.5 .. 2
      .Insert(0.25f, child(d, "d", 0.5f))  // 0.25 .. 0.75
      .AppendCallback([&] { completed["callback at end"] = Now(); })
      .InsertCallback(0.75f, [&] { completed["callback at 0.75"] = Now(); })
      .OnComplete([&] { completed["sequence"] = Now(); });
  // 1 + 0.5 + 0.5: the joined and the inserted child both end inside that span and add nothing.
  EXPECT_FLOAT_EQ(sequence.Duration(), 2.0f);
  // 2.5 s, a little past the end. Steps of an eighth add up exactly in floats, which is why the
  // maps below can be compared with plain equality.
  Frames(20, 0.125f);
  // Each child starts in the frame whose playhead first reaches it.
  std::map<std::string, float> expectedStarts = {
      {"a", 0.125f}, {"b", 1.0f}, {"c", 1.5f}, {"d", 0.25f}};
  std::map<std::string, float> expectedEnds = {{"a", 1.0f},
                                               {"b", 1.25f},
                                               {"c", 2.0f},
                                               {"d", 0.75f},
                                               {"callback at 0.75", 0.75f},
                                               {"callback at end", 2.0f},
                                               {"sequence", 2.0f}};
  // Comparing whole maps also catches a callback that never ran or an entry that was not expected.
  EXPECT_EQ(started, expectedStarts);
  EXPECT_EQ(completed, expectedEnds);
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(Sequences, AppendedMovesChainFromWhereThePreviousOneEnded) {
  Node& node = world.CreateNode("Mover");
  node.SetPosition(Vec3(1, 0, 0));
  Tweens::Sequence()
      .Append(Tweens::Move(node, Vec3(3, 0, 0), 0.5f).SetEase(Ease::Linear))
      .Append(Tweens::Move(node, Vec3(3, 4, 0), 0.5f).SetEase(Ease::Linear));
  node.SetPosition(Vec3(2, 0, 0));  // the first move starts from here, read at its first update
  world.Step(0.25f);
  // Half way from 2 to 3. Had the start been read when the tween was created, it would be half way
  // from 1 to 3, which is 2.
  EXPECT_NEAR(node.Position().x, 2.5f, 1e-5f);
  Frames(2, 0.25f);  // the first move ends; the second starts from (3, 0, 0)
  EXPECT_NEAR(node.Position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(node.Position().y, 2.0f, 1e-5f);
}

TEST_F(Sequences, ChildDelayIsAnOffsetAndInfiniteChildLoopsPlayOnce) {
  Box a, b;
  TweenSequence sequence = Tweens::Sequence()
                               .Append(Tweens::To(a.Get(), a.Set(), 1.0f, 0.5f).SetDelay(0.25f))
                               .Append(Tweens::To(b.Get(), b.Set(), 1.0f, 0.5f).SetLoops(-1));
  // 0.25 delay + 0.5 + 0.5: the endless loops count as a single play, as the sequence would
  // otherwise have no end.
  EXPECT_FLOAT_EQ(sequence.Duration(), 1.25f);
  world.Step(0.25f);
  // The playhead has only just reached the end of the delay, so the tween is still at its start.
  EXPECT_EQ(a.value, 0.0f);
  Frames(4, 0.25f);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(Sequences, ChildrenCannotBeControlledAlone) {
  Box box;
  Tween child = Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f).SetEase(Ease::Linear);
  TweenSequence sequence = Tweens::Sequence().Append(child);
  world.Step(0.25f);
  // None of the three calls may have an effect. The value of 0.5 after the next step proves it: a
  // pause would have left 0.25, a completion 1.
  child.Kill();
  child.Pause();
  child.Complete();
  EXPECT_TRUE(child.IsActive());
  world.Step(0.25f);
  EXPECT_NEAR(box.value, 0.5f, 1e-5f);
  // Ending the sequence is what ends the child.
  sequence.Kill();
  EXPECT_FALSE(child.IsActive());
}

TEST_F(Sequences, EmptySequenceIsKilledAtItsFirstUpdate) {
  TweenSequence sequence = Tweens::Sequence();
  sequence.OnKill(Note("kill")).OnComplete(Note("complete"));
  EXPECT_TRUE(sequence.IsActive());
  world.Step(0.1f);
  EXPECT_FALSE(sequence.IsActive());
  // With nothing to play there is no completion, only the kill.
  EXPECT_EQ(Joined(), "kill");
}

TEST_F(Sequences, CannotBeAddedToAfterItsFirstUpdate) {
  // The console is silent only around the append that is refused, and switched on again before the
  // checks.
  Log::SetConsoleEnabled(false);
  Box a, b;
  TweenSequence sequence = Tweens::Sequence().Append(Tweens::To(a.Get(), a.Set(), 1.0f, 1.0f));
  world.Step(0.25f);
  Tween late = Tweens::To(b.Get(), b.Set(), 1.0f, 1.0f);
  sequence.Append(late);
  Log::SetConsoleEnabled(true);
  // Would be 2 if the late tween had been taken in.
  EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
  world.Step(0.25f);
  // At this point the sequence is at 0.5 s of 1 s, so as an appended child the tween would not
  // have begun yet.
  EXPECT_GT(b.value, 0.0f);  // it plays on its own instead
}

TEST_F(Sequences, RestartLoopsReplayTheTimelineFromTheStartValues) {
  // A saw going to the left end, then to the right end, forever.
  Node& saw = world.CreateNode("Saw");
  Tweens::Sequence()
      .Append(Tweens::Move(saw, Vec3(-2, 0, 0), 0.5f).SetEase(Ease::Linear))
      .Append(Tweens::Move(saw, Vec3(2, 0, 0), 0.5f).SetEase(Ease::Linear))
      .SetLoops(-1);
  // At each cycle's end the first move begins again from its start value (0).
  const float expected[] = {-1, -2, 0, 0, -1, -2, 0, 0, -1};
  // The second move goes from -2 to 2 and is at 0 after 0.75 s. The step that lands on the cycle's
  // end at 1 s shows the next cycle's start, 0, and not the 2 just reached; the pattern then
  // repeats every four steps.
  for (float x : expected) {
    world.Step(0.25f);
    EXPECT_NEAR(saw.Position().x, x, 1e-4f);
  }
}

TEST_F(Sequences, YoyoLoopsPlayTheTimelineBackwards) {
  Box box;
  Tweens::Sequence()
      .Append(Tweens::To(box.Get(), box.Set(), 4.0f, 1.0f).SetEase(Ease::Linear))
      .AppendCallback(Note("cb"))
      .SetLoops(2, LoopType::Yoyo)
      .OnComplete(Note("complete"));
  // The second cycle runs backwards, so the sequence completes with the box at its start value.
  const float expected[] = {1, 2, 3, 4, 3, 2, 1, 0};
  for (float value : expected) {
    world.Step(0.25f);
    EXPECT_NEAR(box.value, value, 1e-4f);
  }
  // The callback sits at 1 s, right where the direction turns, and is run once over both cycles.
  EXPECT_EQ(Joined(), "cb complete");
}

TEST_F(Sequences, IncrementalLoopsOffsetTheChildren) {
  Box box;
  Tweens::Sequence()
      .Append(Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f).SetEase(Ease::Linear))
      .SetLoops(3, LoopType::Incremental);
  // Each cycle starts where the last one ended: three cycles of 0 to 1 give 3 and do not jump back
  // to 0.
  const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
  for (float value : expected) {
    world.Step(0.25f);
    EXPECT_NEAR(box.value, value, 1e-4f);
  }
}

TEST_F(Sequences, SequenceEaseShapesThePlayhead) {
  Box box;
  Tweens::Sequence()
      .Append(Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f).SetEase(Ease::Linear))
      .SetEase(Ease::InQuad);
  Frames(2, 0.25f);
  // At half time InQuad puts the playhead at 0.5 * 0.5 = 0.25, and the linear child shows that
  // position directly.
  EXPECT_NEAR(box.value, 0.25f, 1e-5f);
}

TEST_F(Sequences, NestedSequencePlaysInsideItsParent) {
  Box a, b;
  TweenSequence inner = Tweens::Sequence()
                            .Append(Tweens::To(a.Get(), a.Set(), 1.0f, 0.5f).SetEase(Ease::Linear))
                            .Append(Tweens::To(b.Get(), b.Set(), 1.0f, 0.5f).SetEase(Ease::Linear));
  Tweens::Sequence().AppendInterval(0.5f).Append(inner).OnComplete(Note("outer"));
  Frames(2, 0.25f);
  // The gap has just ended and the inner sequence stands at its own zero. It plays from 0.5 to
  // 1.5, so a is half done at 0.75 and b ends with the sixth step.
  EXPECT_EQ(a.value, 0.0f);
  world.Step(0.25f);
  EXPECT_NEAR(a.value, 0.5f, 1e-5f);
  Frames(3, 0.25f);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_NEAR(b.value, 1.0f, 1e-5f);
  EXPECT_EQ(Joined(), "outer");
}

TEST_F(Sequences, ChildWhoseTargetIsDestroyedStopsAndTheRestGoesOn) {
  Node& doomed = world.CreateNode("Doomed");
  Box box;
  Tweens::Sequence()
      .Append(Tweens::Move(doomed, Vec3(1, 0, 0), 1.0f).OnKill(Note("child kill")))
      .Join(Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f))
      .OnComplete(Note("complete"));
  world.Step(0.25f);
  // Destroyed after a quarter of the move, so a running child loses its target. Only that child is
  // killed; the joined one still reaches 1, and the sequence completes after its full second.
  world.DestroyImmediate(doomed);
  Frames(3, 0.25f);
  EXPECT_EQ(Joined(), "child kill complete");
  EXPECT_EQ(box.value, 1.0f);
}

}  // namespace
}  // namespace engine::testing
