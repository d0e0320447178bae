/*
 * Checks what happens to a tween when it is completed, killed, paused or resumed by hand, and what
 * its handle reports afterwards. Tests usually step part of the way, act on the handle, then
 * compare the animated Box, the callbacks that ran and the handle's state. The table tests build a
 * separate World for each case, so no tween or callback carries over to the next one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using Control = TweenTest;

// A sequence (a 0.5 s child, then a callback at 0.5 s), looped twice, a quarter
// second in, and what each way of ending it runs.
TEST_F(Control, CompleteCompleteWithCallbacksAndKillCompleteRunDifferentCallbacks) {
  struct Case {
    const char* name;
    std::function<void(Tween&)> end;
    const char* expected;
  };
  // Without callbacks the child completes once, and neither the callback nor the step runs. With
  // them both cycles are played out in order, yet update runs once, just before the last step.
  const Case cases[] = {
      {"Complete()", [](Tween& t) { t.Complete(); }, "child-complete update complete kill"},
      {"Complete(true)", [](Tween& t) { t.Complete(true); },
       "child-complete cb step child-complete cb update step complete kill"},
      {"Kill(true)", [](Tween& t) { t.Kill(true); }, "child-complete update complete kill"},
      {"Kill()", [](Tween& t) { t.Kill(); }, "kill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    // Called for its effect, before any tween is made: the Tweens functions take no world, and
    // these tweens must land in the one stepped below.
    local.GetSystem<TweenSystem>();
    std::vector<std::string> calls;
    // The inner closure keeps the bare pointer, which is fine for string literals but not for a
    // temporary string.
    auto note = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    Box box;
    Tween child = Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f).OnComplete(note("child-complete"));
    Tween sequence = Tweens::Sequence().Append(child).AppendCallback(note("cb")).SetLoops(2);
    sequence.OnUpdate(note("update"))
        .OnStepComplete(note("step"))
        .OnComplete(note("complete"))
        .OnKill(note("kill"));
    local.Step(0.25f);
    // Drops what the first quarter second logged, so the list holds just what the ending runs.
    calls.clear();
    c.end(sequence);
    std::string joined;
    for (const auto& call : calls) joined += (joined.empty() ? "" : " ") + call;
    EXPECT_EQ(joined, c.expected);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(child.IsActive());
    // A plain kill leaves the box part of the way, so the end value is checked for the other
    // three.
    if (std::string(c.name) != "Kill()") {
      EXPECT_EQ(box.value, 1.0f);
    }
  }
}

// A tween of three incremental cycles (0 to 2, then on to 6), a quarter second in.
TEST_F(Control, EndingAPlainTweenByHandJumpsToTheEndOfTheLastCycle) {
  struct Case {
    const char* name;
    std::function<void(Tween&)> end;
    const char* expected;
    float value;
  };
  // Three cycles of +2 end on 6. A plain kill keeps the eased value at a quarter of the first
  // cycle: 2 x (1 - 0.75 x 0.75) = 0.875. Unlike the sequence above, Complete(true) runs update
  // before all three steps.
  const Case cases[] = {
      {"Complete()", [](Tween& t) { t.Complete(); }, "update complete kill", 6.0f},
      {"Complete(true)", [](Tween& t) { t.Complete(true); }, "update step step step complete kill",
       6.0f},
      {"Kill(true)", [](Tween& t) { t.Kill(true); }, "update complete kill", 6.0f},
      {"Kill()", [](Tween& t) { t.Kill(); }, "kill", 0.875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    local.GetSystem<TweenSystem>();
    std::vector<std::string> calls;
    auto note = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    Box box;
    Tween tween = Tweens::To(box.Get(), box.Set(), 2.0f, 1.0f)
                      .SetLoops(3, LoopType::Incremental)
                      .OnStart(note("start"))
                      .OnUpdate(note("update"))
                      .OnStepComplete(note("step"))
                      .OnComplete(note("complete"))
                      .OnKill(note("kill"));
    local.Step(0.25f);
    // Start and the first update have already run and are dropped here, which is why no expected
    // list has "start".
    calls.clear();
    c.end(tween);
    std::string joined;
    for (const auto& call : calls) joined += (joined.empty() ? "" : " ") + call;
    EXPECT_EQ(joined, c.expected);
    EXPECT_NEAR(box.value, c.value, 1e-5f);
    EXPECT_FALSE(tween.IsActive());
  }
}

TEST_F(Control, CompleteBeforeTheFirstUpdateReadsTheStartButRunsNoStartCallback) {
  Box box;
  box.value = 1.0f;
  Tween tween = Tweens::To(box.Get(), box.Set(), 2.0f, 1.0f)
                    .SetLoops(2, LoopType::Incremental)
                    .SetDelay(1.0f)
                    .OnStart(Note("start"))
                    .OnComplete(Note("complete"));
  // The one-second delay has not begun to pass; completing skips it.
  tween.Complete();
  EXPECT_EQ(box.value, 3.0f);  // 1 + (2 - 1) x 2 cycles
  EXPECT_EQ(Joined(), "complete");
}

TEST_F(Control, CompleteWithAutoKillOffLeavesTheTweenActiveButNotPlaying) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 2.0f, 1.0f).SetAutoKill(false);
  tween.Complete();  // before its first update: the start is read now
  EXPECT_EQ(box.value, 2.0f);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_TRUE(tween.IsComplete());
  EXPECT_FALSE(tween.IsPlaying());
  // Further passes must not remove a completed tween that has auto-kill off; it stays until killed
  // by hand.
  Frames(3, 0.25f);
  EXPECT_TRUE(tween.IsActive());
  tween.Kill();
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Control, IsPlayingWhileDelayedPausedCompleteAndKilled) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f).SetDelay(0.5f).SetAutoKill(false);
  struct Row {
    const char* state;
    std::function<void()> act;
    bool active;
    bool playing;
  };
  // The rows run in order on one tween, each from the state the last one left. Unpaused time adds
  // up to 0.25 s, then 0.75 s, then 1.25 s, against 0.5 s of delay plus 0.5 s of movement. If the
  // paused second counted, the tween would already be complete at "played".
  const Row rows[] = {
      {"delayed", [&] { world.Step(0.25f); }, true, true},
      {"paused", [&] { tween.Pause(); }, true, false},
      {"paused frames", [&] { Frames(4, 0.25f); }, true, false},
      {"played", [&] { tween.Play(); }, true, true},
      {"running", [&] { Frames(2, 0.25f); }, true, true},
      {"complete", [&] { Frames(2, 0.25f); }, true, false},
      {"killed", [&] { tween.Kill(); }, false, false},
      {"killed twice", [&] { tween.Kill(); }, false, false},
  };
  for (const Row& row : rows) {
    row.act();
    EXPECT_EQ(tween.IsActive(), row.active) << row.state;
    EXPECT_EQ(tween.IsPlaying(), row.playing) << row.state;
  }
  EXPECT_EQ(box.value, 1.0f);
}

TEST_F(Control, PausedTweenKeepsItsValueAndResumesWhereItStopped) {
  Box box;
  Tween tween = Tweens::To(box.Get(), box.Set(), 4.0f, 1.0f).SetEase(Ease::Linear);
  world.Step(0.25f);
  tween.Pause();
  // These 0.75 s must not count: with them the value would be at 4 after the next step instead of
  // 2.
  Frames(3, 0.25f);
  EXPECT_NEAR(box.value, 1.0f, 1e-5f);
  tween.Play();
  world.Step(0.25f);
  EXPECT_NEAR(box.value, 2.0f, 1e-5f);
}

TEST_F(Control, OldHandleStaysInactiveWhenItsSlotIsReused) {
  Box box;
  Tween old = Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f);
  old.Kill();
  // Made right after the kill so that it can take the freed slot; the old handle must not mistake
  // it for its own tween.
  Tween reused = Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f);
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(reused.IsActive());
  old.Kill();  // must not touch the new tween
  EXPECT_TRUE(reused.IsActive());
  EXPECT_EQ(system.ActiveCount(), 1u);
  // A handle that was never given a tween reads inactive and accepts Kill.
  Tween never;
  EXPECT_FALSE(never.IsActive());
  never.Kill();
}

TEST_F(Control, HandleOutlivingItsWorldReadsInactive) {
  Tween held;
  {
    World other;
    other.GetSystem<TweenSystem>();
    // Checked as active inside the block, so the change seen after it comes from the world's
    // destruction.
    held = Tweens::DelayedCall(1.0f, [] {});
    EXPECT_TRUE(held.IsActive());
  }
  EXPECT_FALSE(held.IsActive());
  held.Kill();
}

TEST_F(Control, KillCallbackMayKillAgainAndMakeNewTweens) {
  Box box;
  // Declared before the tween is made because the kill callback captures both handles by
  // reference.
  Tween tween;
  Tween made;
  tween = Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f).OnKill([&] {
    // Must not run this callback again. A second run would make a second delayed call, and the log
    // would read "made made".
    tween.Kill();
    made = Tweens::DelayedCall(0.1f, Note("made"));
  });
  tween.Kill();
  EXPECT_TRUE(made.IsActive());
  world.Step(0.1f);
  EXPECT_EQ(Joined(), "made");
}

TEST_F(Control, CallbackThatThrowsIsLoggedAndTheTweenGoesOn) {
  // Keeps the expected errors off the console. The switch is static, so it has to be turned back
  // on for the tests that follow.
  Log::SetConsoleEnabled(false);
  Box box;
  Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f)
      .OnUpdate([] { throw std::runtime_error("boom"); })
      .OnComplete(Note("complete"));
  // The update callback throws in both frames, including the one that completes the tween, and
  // complete must still run after it.
  Frames(2, 0.25f);
  Log::SetConsoleEnabled(true);
  EXPECT_EQ(Joined(), "complete");
  EXPECT_EQ(box.value, 1.0f);
}

TEST_F(Control, KillAllCanCompleteEveryTween) {
  Box a;
  Box b;
  Tweens::To(a.Get(), a.Set(), 1.0f, 1.0f);
  Tweens::To(b.Get(), b.Set(), 2.0f, 1.0f);
  // No step has run, so both tweens must read their start and reach their end inside this call,
  // and the count must drop without a further pass.
  system.KillAll(true);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(b.value, 2.0f);
  EXPECT_EQ(system.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
