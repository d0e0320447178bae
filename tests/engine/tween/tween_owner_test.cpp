// Owned tweens: they run on the owner's world, die quietly with their owner and are
// found again by Tweens::Kill(target).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "tween_fixture.h"

namespace engine::testing {
namespace {

// Something a tween acts for.
class Holder final : public Component {
 public:
  int value = 0;
};

using Owners = TweenTest;

enum class Made { DelayedCall, Sequence, Counter };

struct OwnerCase {
  const char* name;
  Made made;
  bool destroyNode;  // else only the component goes
};

// Runs each maker twice, once losing the whole node and once only the component, because a tween
// owned by a component has to notice both.
class OwnerDestroyedMidDelay : public TweenTest, public ::testing::WithParamInterface<OwnerCase> {};

// The owner goes half way through a 1 s wait: no action, no value, only the kill callback.
TEST_P(OwnerDestroyedMidDelay, ActionNeverRunsAndKillCallbackDoes) {
  Node& node = world.CreateNode("owner");
  auto& owner = node.AddComponent<Holder>();
  std::string text = "untouched";
  Box box;
  Tween tween;
  switch (GetParam().made) {
    case Made::DelayedCall:
      tween = Tweens::DelayedCall(owner, 1.0f, Note("action"));
      break;
    // Only the sequence is given the owner. The appended value tween has none of its own, so it
    // can stop only because its sequence does.
    case Made::Sequence: {
      TweenSequence sequence = Tweens::Sequence(owner);
      sequence.AppendInterval(1.0f)
          .AppendCallback(Note("action"))
          .Append(Tweens::To(
              box.Get(), [this](float) { log.push_back("value"); }, 1.0f, 0.5f));
      tween = sequence;
      break;
    }
    case Made::Counter:
      // Without the kill, the text would start counting at 1 s and reach 100 at 1.5 s, so any
      // change to it betrays a tween that outlived its owner.
      tween = Tweens::Counter(
                  owner, [&text](const std::string& shown) { text = shown; }, 0, 100, 0.5f)
                  .SetDelay(1.0f)
                  .OnComplete(Note("action"));
      break;
  }
  // Set through the common handle, so the same kill check serves all three kinds.
  tween.OnKill(Note("kill"));
  // 30 frames of 1/60 s bring the clock to about 0.5 s, still inside the 1 s wait.
  Frames(30, 1.0f / 60.0f);
  if (GetParam().destroyNode) {
    world.Destroy(node);
  } else {
    world.Destroy(owner);
  }
  // Another 2 s, well past the 1.5 s at which the sequence and the counter would have ended, so a
  // late action would have had time to show up in the log.
  Frames(120, 1.0f / 60.0f);
  EXPECT_EQ(Joined(), "kill");
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(system.ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Makers, OwnerDestroyedMidDelay,
    ::testing::Values(OwnerCase{"DelayedCallNodeDestroyed", Made::DelayedCall, true},
                      OwnerCase{"DelayedCallComponentDestroyed", Made::DelayedCall, false},
                      OwnerCase{"SequenceNodeDestroyed", Made::Sequence, true},
                      OwnerCase{"SequenceComponentDestroyed", Made::Sequence, false},
                      OwnerCase{"CounterNodeDestroyed", Made::Counter, true},
                      OwnerCase{"CounterComponentDestroyed", Made::Counter, false}),
    [](const ::testing::TestParamInfo<OwnerCase>& instance) {
      // GoogleTest builds the test's name from this, so the names must be unique and hold only
      // letters, digits and underscores.
      return std::string(instance.param.name);
    });

// Stepping a world makes its tween system the current one. The owner's world has to win over that,
// or the call would be queued in the other world and stay unrun while this one is stepped.
TEST_F(Owners, OwnedTweenRunsOnItsOwnersWorldWhicheverSteppedLast) {
  auto& owner = world.CreateNode("owner").AddComponent<Holder>();
  World other;
  auto& otherSystem = other.GetSystem<TweenSystem>();
  other.Step(0.1f);  // the other world is now the current one
  ASSERT_EQ(TweenSystem::Current(), &otherSystem);
  Tweens::DelayedCall(owner, 0.5f, [&owner] { owner.value = 1; });
  EXPECT_EQ(system.ActiveCount(), 1u);
  EXPECT_EQ(otherSystem.ActiveCount(), 0u);
  // 0.75 s in total, enough to pass the 0.5 s delay.
  Frames(3, 0.25f);
  EXPECT_EQ(owner.value, 1);
}

// The node is built directly instead of by a world, so there is no tween system to run on. The
// caller gets an inactive handle, and the error names the node in quotes so that it can be found.
TEST_F(Owners, OwnerOutsideAnyWorldMakesNoTweenAndSaysWhy) {
  LogCapture logs;
  Node loose("loose");
  int calls = 0;
  Tween tween = Tweens::DelayedCall(loose, 0.1f, [&calls] { ++calls; });
  EXPECT_FALSE(tween.IsActive());
  EXPECT_TRUE(logs.ContainsSubstring(LogLevel::Error, "\"loose\""));
  Frames(2, 0.1f);
  EXPECT_EQ(calls, 0);
}

// Neither tween is advancing when the owner goes: one was paused before its first frame, the other
// finished after 0.1 s and stays alive only because auto-kill is off. The pass that looks for lost
// owners must visit both.
TEST_F(Owners, PausedAndFinishedTweensGoWithTheirOwnerToo) {
  Node& node = world.CreateNode("owner");
  auto& owner = node.AddComponent<Holder>();
  Box box;
  Tween paused = Tweens::To(owner, box.Get(), box.Set(), 1.0f, 1.0f).OnKill(Note("paused"));
  Tween kept =
      Tweens::To(owner, box.Get(), box.Set(), 1.0f, 0.1f).SetAutoKill(false).OnKill(Note("kept"));
  paused.Pause();
  Frames(2, 0.1f);
  ASSERT_TRUE(kept.IsComplete());
  world.Destroy(node);  // at the end of this frame; the next tween pass finds it gone
  Frames(2, 0.1f);
  EXPECT_EQ(Joined(), "paused kept");
  EXPECT_EQ(system.ActiveCount(), 0u);
}

// No frame runs between the owner's destruction and Complete(), so the regular pass cannot have
// killed the tween yet. Complete() has to check the owner itself: the value stays where 0.25 s
// left it instead of jumping to 10, and the tween is killed without its complete callback.
TEST_F(Owners, CompletingATweenWhoseOwnerIsGoneWritesNothing) {
  auto& owner = world.CreateNode("owner").AddComponent<Holder>();
  Box box;
  Tween tween = Tweens::To(owner, box.Get(), box.Set(), 10.0f, 1.0f)
                    .OnComplete(Note("complete"))
                    .OnKill(Note("kill"));
  world.Step(0.25f);
  const float before = box.value;
  world.DestroyImmediate(owner);
  tween.Complete();
  EXPECT_EQ(box.value, before);
  EXPECT_EQ(Joined(), "kill");
}

TEST_F(Owners, KillByTargetTakesOnlyThatTargetsTweens) {
  Node& node = world.CreateNode("a");
  auto& a = node.AddComponent<Holder>();
  auto& b = world.CreateNode("b").AddComponent<Holder>();
  Box box;
  Tweens::DelayedCall(a, 1.0f, Note("a action")).OnKill(Note("a killed"));
  Tweens::To(a, box.Get(), box.Set(), 1.0f, 1.0f).OnKill(Note("a value killed"));
  Tweens::DelayedCall(b, 0.25f, Note("b action"));
  Tweens::MoveX(node, 3.0f, 0.75f).OnKill(Note("node tween killed"));  // targets the node
  // A sequence's child goes with its sequence, never on its own.
  TweenSequence sequence = Tweens::Sequence(b);
  sequence.Append(Tweens::To(box.Get(), box.Set(), 1.0f, 0.5f).SetTarget(Ref<Object>(a)));
  world.Step(0.1f);
  // Two tweens match. The MoveX targets the node rather than its component, and the sequence's
  // child is not counted although its target is set to a.
  EXPECT_EQ(Tweens::Kill(a), 2);
  EXPECT_EQ(Joined(), "a killed a value killed");
  log.clear();
  // One more second lets b's call fire at 0.25 s and the node's tween finish at 0.75 s, which
  // kills it. Both show that Kill(a) left them running.
  Frames(10, 0.1f);
  EXPECT_EQ(Joined(), "b action node tween killed");
  EXPECT_EQ(Tweens::Kill(a), 0);
}

// The first kill callback starts a second Kill while the outer one is still going through the
// tweens. The inner call finishes and returns its own count of 1, then the outer one goes on to
// a2. Its result stays 2, since b's tween belongs to the inner count.
TEST_F(Owners, AKillCallbackMayKillByTargetAgain) {
  auto& a = world.CreateNode("a").AddComponent<Holder>();
  auto& b = world.CreateNode("b").AddComponent<Holder>();
  Tweens::DelayedCall(a, 1.0f, Note("a1 action")).OnKill([this, &b] {
    log.push_back("a1 killed");
    log.push_back("b count " + std::to_string(Tweens::Kill(b)));
  });
  Tweens::DelayedCall(b, 1.0f, Note("b action")).OnKill(Note("b killed"));
  Tweens::DelayedCall(a, 1.0f, Note("a2 action")).OnKill(Note("a2 killed"));
  EXPECT_EQ(Tweens::Kill(a), 2);
  EXPECT_EQ(Joined(), "a1 killed b killed b count 1 a2 killed");
  EXPECT_EQ(system.ActiveCount(), 0u);
}

TEST_F(Owners, KillByTargetCanCompleteFirst) {
  auto& owner = world.CreateNode("owner").AddComponent<Holder>();
  Box box;
  Tweens::To(owner, box.Get(), box.Set(), 10.0f, 1.0f)
      .OnComplete(Note("complete"))
      .OnKill(Note("kill"));
  Tweens::DelayedCall(owner, 5.0f, Note("action"));
  Tweens::DelayedCall(owner, 1.0f, Note("forever")).SetLoops(-1);  // cannot complete
  world.Step(0.25f);
  // The endless call is counted among the 3 but does not run: with infinite loops there is no end
  // to jump to, so it is just killed. The other two finish first, which sets the value to 10 and
  // runs the delayed action 4.75 s early.
  EXPECT_EQ(Tweens::Kill(owner, true), 3);
  EXPECT_EQ(box.value, 10.0f);
  EXPECT_EQ(Joined(), "complete kill action");
  EXPECT_EQ(system.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
