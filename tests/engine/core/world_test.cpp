// The frame loop's order, world systems, and when destruction takes effect.

#include "engine/core/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "recorder.h"

namespace engine {
namespace {

using test::Callback;
using test::CallLog;
using test::PhaseRecorder;
using test::Recorder;
using Lines = std::vector<std::string>;

// Steps a World by hand and compares the lines that recorders and systems put in a CallLog with
// the exact sequence the frame must give. The usual path is to build nodes, Step once so that
// their start callbacks are over, empty the log with Take, ask for a destruction, then Step again
// and read the log. Destroy queues the work for a later point of the frame, while DestroyImmediate
// acts within the call. A Ref<Node> taken beforehand tells whether a node is gone, which a plain
// reference could not.
Routine LogEveryFrame(CallLog* log) {
  for (;;) {
    co_await NextFrame();
    log->Add("routine.NextFrame");
  }
}

Routine LogEveryEndOfFrame(CallLog* log) {
  for (;;) {
    co_await EndOfFrame();
    log->Add("routine.EndOfFrame");
  }
}

// Never finishes by itself, so it counts in RunningRoutineCount until its owner is torn down.
Routine Forever() {
  for (;;) co_await NextFrame();
}

// A recorder that logs only what happens once (awake, enable, start, disable, destroy).
Recorder& AddQuietRecorder(Node& node, CallLog& log, const std::string& name) {
  // Adding the component to an active node logs its awake and enable lines at once, before
  // anything here is muted, so callers Take the log before they check a frame. Muting drops the
  // line only: a handler set with On for a muted callback still runs, and the killer and spawner
  // tests rely on that.
  Recorder& recorder = node.AddComponent<Recorder>(log, name);
  recorder.Mute(Callback::FixedUpdate);
  recorder.Mute(Callback::Update);
  recorder.Mute(Callback::LateUpdate);
  return recorder;
}

TEST(WorldFrameTest, StepRunsEveryStageInTheDocumentedOrder) {
  CallLog log;
  World world;
  world.GetSystem<PhaseRecorder>().SetLog(&log);
  Node& node = world.CreateNode("n");
  Recorder& a = node.AddComponent<Recorder>(log, "a");
  Node& doomed = world.CreateNode("d");
  AddQuietRecorder(doomed, log, "d");
  world.Step(Time::kFixedDelta);  // a and d have started

  a.StartRoutine(LogEveryFrame(&log));
  a.StartRoutine(LogEveryEndOfFrame(&log));
  // Its awake and enable lines go with the Take below. Start waits for the start pass, which comes
  // after the fixed steps, so s has no FixedUpdate line in this frame.
  node.AddComponent<Recorder>(log, "s");  // starts in the next frame's start pass
  // Destroy only queues the node, so its two callbacks come after the late tweens and before
  // drawing, not in the middle of the updates.
  a.On(Callback::Update, [&] { world.Destroy(doomed); });
  log.Take();

  // The first Step used up one fixed step of 0.02 s exactly, so 0.05 s gives two more and leaves
  // 0.01 s over.
  world.Step(0.05f);  // two fixed steps
  EXPECT_EQ(log.Take(), (Lines{"[FrameStart]",
                               "[Input]",  //
                               "[FixedTweens]",
                               "a.FixedUpdate",
                               "[Physics]",  //
                               "[FixedTweens]",
                               "a.FixedUpdate",
                               "[Physics]",  //
                               "s.Start",    //
                               "a.Update",
                               "s.Update",           //
                               "routine.NextFrame",  //
                               "[Tweens]",           //
                               "a.LateUpdate",
                               "s.LateUpdate",  //
                               "[LateTweens]",  //
                               "d.OnDisable",
                               "d.OnDestroy",  //
                               "[Draw]",       //
                               "routine.EndOfFrame"}));
}

TEST(WorldFrameTest, AWorldNotDrawingLeavesOutOnlyTheDrawPhase) {
  CallLog log;
  World world;
  world.GetSystem<PhaseRecorder>().SetLog(&log);
  Node& node = world.CreateNode("n");
  AddQuietRecorder(node, log, "a").StartRoutine(LogEveryEndOfFrame(&log));
  world.Step(Time::kFixedDelta);
  log.Take();

  // A routine waiting for the end of the frame must go on even when nothing is drawn, or it would
  // hang for as long as drawing is off.
  world.SetDrawing(false);
  world.Step(Time::kFixedDelta);
  EXPECT_EQ(log.Take(), (Lines{"[FrameStart]", "[Input]", "[FixedTweens]", "[Physics]", "[Tweens]",
                               "[LateTweens]", "routine.EndOfFrame"}));
  world.SetDrawing(true);
  world.Step(Time::kFixedDelta);
  EXPECT_EQ(log.Take().at(6), "[Draw]");
}

// Logs its phases under its own name, with a chosen priority.
template <int kPriority>
class RankedSystem : public WorldSystem {
 public:
  explicit RankedSystem(World& world) : WorldSystem(world) {}
  void SetLog(CallLog* log) { _log = log; }
  [[nodiscard]] int Priority() const override { return kPriority; }
  // Logs in the draw phase alone, so one Step gives one line for each system and the log reads as
  // their order.
  void OnPhase(FramePhase phase) override {
    if (_log && phase == FramePhase::Draw) _log->Add(std::to_string(kPriority));
  }

 private:
  CallLog* _log = nullptr;
};

// Same priority as RankedSystem<0>, made later.
class LateZeroSystem : public WorldSystem {
 public:
  explicit LateZeroSystem(World& world) : WorldSystem(world) {}
  void SetLog(CallLog* log) { _log = log; }
  void OnPhase(FramePhase phase) override {
    if (_log && phase == FramePhase::Draw) _log->Add("0 (made later)");
  }

 private:
  CallLog* _log = nullptr;
};

TEST(WorldSystemTest, SystemsRunByPriorityThenByOrderOfCreation) {
  CallLog log;
  World world;
  world.GetSystem<RankedSystem<5>>().SetLog(&log);
  world.GetSystem<RankedSystem<0>>().SetLog(&log);
  world.GetSystem<LateZeroSystem>().SetLog(&log);
  world.GetSystem<RankedSystem<-3>>().SetLog(&log);
  world.Step(0.01f);
  EXPECT_EQ(log.Take(), (Lines{"-3", "0", "0 (made later)", "5"}));
}

// Makes a higher-ranked system the first time it runs in a phase.
class SpawningSystem : public WorldSystem {
 public:
  explicit SpawningSystem(World& world) : WorldSystem(world) {}
  [[nodiscard]] int Priority() const override { return 10; }
  void OnPhase(FramePhase phase) override {
    if (phase != FramePhase::Draw) return;
    ++runs;
    GetWorld().GetSystem<RankedSystem<-3>>().SetLog(log);
  }
  CallLog* log = nullptr;
  int runs = 0;
};

// Putting priority -3 in front of the running priority 10 moves the running system one place back.
// A loop that just went on to the next position would call it again, giving two runs in the first
// Step instead of one.
TEST(WorldSystemTest, SystemMadeDuringAPhaseDoesNotRunTheRunningOneTwice) {
  CallLog log;
  World world;
  SpawningSystem& spawner = world.GetSystem<SpawningSystem>();
  spawner.log = &log;
  world.Step(0.01f);
  EXPECT_EQ(spawner.runs, 1);
  EXPECT_EQ(log.Take(), Lines{});  // made behind the cursor: runs from the next phase on
  world.Step(0.01f);
  EXPECT_EQ(spawner.runs, 2);
  EXPECT_EQ(log.Take(), Lines{"-3"});
}

TEST(WorldSystemTest, GetSystemMakesOneSystemPerTypeOnFirstUse) {
  World world;
  EXPECT_EQ(world.FindSystem<PhaseRecorder>(), nullptr);
  PhaseRecorder& made = world.GetSystem<PhaseRecorder>();
  EXPECT_EQ(&world.GetSystem<PhaseRecorder>(), &made);
  EXPECT_EQ(world.FindSystem<PhaseRecorder>(), &made);
  EXPECT_EQ(&made.GetWorld(), &world);
}

TEST(WorldTest, FindFollowsNamePathsFromTheRootsActiveOrNot) {
  World world;
  Node& level = world.CreateNode("Level");
  Node& finish = world.CreateNode("Finish", &level);
  Node& flag = world.CreateNode("Flag", &finish);
  finish.SetActive(false);
  EXPECT_EQ(world.Find("Level"), &level);
  EXPECT_EQ(world.Find("Level/Finish/Flag"), &flag);
  EXPECT_EQ(level.Find("Finish/Flag"), &flag);
  EXPECT_EQ(level.Find(""), &level);
  EXPECT_EQ(world.Find("Level/Start"), nullptr);
  EXPECT_EQ(world.Find("Finish"), nullptr);
}

TEST(WorldTest, DestroySceneNodesKeepsOnlyTheSurvivors) {
  World world;
  Node& kept = world.CreateNode("Services");
  kept.SetSurvivesSceneLoad(true);
  Ref<Node> scene = world.CreateNode("Level");
  Node& child = world.CreateNode("Audio", &*scene);
  child.SetSurvivesSceneLoad(true);  // lifted to the roots first
  // The marked child sits under an unmarked root. It has to leave Level before that subtree is
  // destroyed, and it then follows Services as the second root.
  world.DestroySceneNodes();
  EXPECT_FALSE(scene);
  ASSERT_EQ(world.RootCount(), 2u);
  EXPECT_EQ(world.Root(0), &kept);
  EXPECT_EQ(world.Root(1), &child);
}

// ---------------------------------------------------------------- destruction

class DestructionTest : public ::testing::Test {
 protected:
  Recorder& Make(const std::string& name, Node* parent = nullptr) {
    return AddQuietRecorder(world.CreateNode(name, parent), log, name);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(Time::kFixedDelta);
  }

  // Declared before the world so that it is destroyed after it: the world's destructor still runs
  // OnDisable and OnDestroy, and these write to the log.
  CallLog log;
  World world;
};

TEST_F(DestructionTest, DestroyWaitsForTheEndOfTheFrame) {
  Ref<Node> node = Make("n").GetNode();
  Step();
  log.Take();
  world.Destroy(*node);
  EXPECT_TRUE(node);
  EXPECT_EQ(world.Find("n"), node.Get());
  EXPECT_TRUE(log.Take().empty());
  Step();
  EXPECT_FALSE(node);
  EXPECT_EQ(world.Find("n"), nullptr);
  EXPECT_EQ(world.RootCount(), 0u);
  EXPECT_EQ(log.Take(), (Lines{"n.OnDisable", "n.OnDestroy"}));
}

TEST_F(DestructionTest, DestroyImmediateTakesEffectAtOnce) {
  Ref<Node> node = Make("n").GetNode();
  Step();
  log.Take();
  world.DestroyImmediate(*node);
  EXPECT_FALSE(node);
  EXPECT_EQ(world.RootCount(), 0u);
  EXPECT_EQ(log.Take(), (Lines{"n.OnDisable", "n.OnDestroy"}));
  Step();
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(DestructionTest, DestroyingANodeDestroysItsWholeSubtree) {
  Recorder& root = Make("root");
  Recorder& child = Make("child", &root.GetNode());
  Recorder& grand = Make("grand", &child.GetNode());
  Recorder& hidden = Make("hidden", &child.GetNode());
  hidden.GetNode().SetActive(false);  // already disabled: gets OnDestroy only
  Ref<Node> refs[] = {root.GetNode(), child.GetNode(), grand.GetNode(), hidden.GetNode()};
  Step();
  log.Take();

  // Disabling goes over the whole subtree, parents first, before the first OnDestroy runs, so no
  // node has been through OnDestroy while another is still in OnDisable.
  world.Destroy(root.GetNode());
  Step();
  EXPECT_EQ(log.Take(),
            (Lines{"root.OnDisable", "child.OnDisable", "grand.OnDisable", "root.OnDestroy",
                   "child.OnDestroy", "grand.OnDestroy", "hidden.OnDestroy"}));
  for (const Ref<Node>& ref : refs) EXPECT_FALSE(ref);
}

struct RepeatCase {
  const char* name;
  std::function<void(World&, Node& parent, Node& child)> destroy;
};

class DestroyRepeatTest : public DestructionTest,
                          public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(DestroyRepeatTest, OnDisableAndOnDestroyRunOnceEach) {
  Recorder& parent = Make("parent");
  Recorder& child = Make("child", &parent.GetNode());
  Step();
  log.Take();
  GetParam().destroy(world, parent.GetNode(), child.GetNode());
  // Three frames make 0.06 s, enough for the delayed request of 0.02 s to come due as well and
  // show a second round of callbacks if there were one.
  Step(3);
  // The order may differ between cases, for example when the child is queued before its parent.
  // The matcher ignores order but still fails on an extra or missing line.
  EXPECT_THAT(log.Take(), ::testing::UnorderedElementsAre("parent.OnDisable", "child.OnDisable",
                                                          "parent.OnDestroy", "child.OnDestroy"));
  EXPECT_EQ(world.RootCount(), 0u);
}

const RepeatCase kRepeatCases[] = {
    {"DestroyTwice",
     [](World& w, Node& p, Node&) {
       w.Destroy(p);
       w.Destroy(p);
     }},
    {"DestroyThenDestroyImmediate",
     [](World& w, Node& p, Node&) {
       w.Destroy(p);
       w.DestroyImmediate(p);
     }},
    {"DestroyImmediateTwiceBeforeTheNextFrame",
     [](World& w, Node& p, Node&) {
       w.DestroyImmediate(p);
       w.DestroyImmediate(p);
     }},
    {"ChildThenParent",
     [](World& w, Node& p, Node& c) {
       w.Destroy(c);
       w.Destroy(p);
     }},
    {"ParentThenChild",
     [](World& w, Node& p, Node& c) {
       w.Destroy(p);
       w.Destroy(c);
     }},
    {"DelayedAndDeferred",
     [](World& w, Node& p, Node&) {
       w.Destroy(p, 0.02f);
       w.Destroy(p);
     }},
    {"ComponentAndNode",
     [](World& w, Node& p, Node&) {
       w.Destroy(*p.GetComponent<Recorder>());
       w.Destroy(p);
     }},
};

INSTANTIATE_TEST_SUITE_P(World, DestroyRepeatTest, ::testing::ValuesIn(kRepeatCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct DelayCase {
  const char* name;
  float timeScale;
  int expectedFrame;  // the frame (of 0.02 s) in which the node goes; 0: never
};

class DelayedDestroyTest : public DestructionTest,
                           public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedDestroyTest, NodeGoesOnceTheDelayHasPassedInScaledTime) {
  Ref<Node> node = Make("n").GetNode();
  world.GetTime().SetScale(GetParam().timeScale);
  // The delay counts scaled time. At scale 1 each frame adds 0.02 s and 0.1 s is reached in frame
  // 5; at 0.5 it takes 10 frames; at 2 the clock reads 0.08 after frame 2 and 0.12 after frame 3;
  // at 0 it does not move, so destroyedIn stays 0.
  world.Destroy(*node, 0.1f);
  int destroyedIn = 0;
  for (int frame = 1; frame <= 50 && destroyedIn == 0; ++frame) {
    Step();
    if (!node) destroyedIn = frame;
  }
  EXPECT_EQ(destroyedIn, GetParam().expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(World, DelayedDestroyTest,
                         ::testing::Values(DelayCase{"NormalSpeed", 1.0f, 5},
                                           DelayCase{"HalfSpeed", 0.5f, 10},
                                           DelayCase{"DoubleSpeed", 2.0f, 3},
                                           DelayCase{"Paused", 0.0f, 0}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(DestructionTest, PendingDestroyCountHoldsWhatIsStillWaitingForItsTime) {
  Ref<Node> soon = Make("soon").GetNode();
  Ref<Node> later = Make("later").GetNode();
  Ref<Node> gone = Make("gone").GetNode();
  world.Destroy(*soon, 0.05f);
  world.Destroy(*later, 0.5f);
  world.Destroy(*gone, 0.5f);
  EXPECT_EQ(world.PendingDestroyCount(), 3u);
  world.DestroyImmediate(*gone);  // went another way: nothing left to wait for
  EXPECT_EQ(world.PendingDestroyCount(), 2u);
  // Five frames make 0.1 s, past the 0.05 s of the first request but short of 0.5 s. The 25 frames
  // below bring the total to 0.6 s.
  for (int frame = 0; frame < 5; ++frame) Step();
  EXPECT_FALSE(soon);
  EXPECT_EQ(world.PendingDestroyCount(), 1u);
  for (int frame = 0; frame < 25; ++frame) Step();
  EXPECT_FALSE(later);
  EXPECT_EQ(world.PendingDestroyCount(), 0u);
}

// Asks for a delayed destroy of its node from its first FixedUpdate.
class DestroysItselfLaterFromFixedUpdate : public Component {
 public:
  void FixedUpdate() override {
    // FixedUpdate keeps coming until the node goes 0.1 s later; without the flag each call would
    // ask again.
    if (asked) return;
    asked = true;
    GetWorld().Destroy(GetNode(), 0.1f);
  }
  bool asked = false;
};

TEST_F(DestructionTest, DelayAskedInAFixedStepIsMeasuredOnTheFrameClock) {
  // Frames of 0.03 s: the component's first fixed step is in frame 2 at fixed time 0.04,
  // while the frame clock reads 0.06. The node must go at 0.16 (frame 6), not 0.14 (frame 5).
  Node& node = world.CreateNode("n");
  node.AddComponent<DestroysItselfLaterFromFixedUpdate>();
  Ref<Node> ref = node;
  int goneIn = 0;
  for (int frame = 1; frame <= 20 && goneIn == 0; ++frame) {
    world.Step(0.03f);
    if (!ref) goneIn = frame;
  }
  // Frame 5 ends at 0.15 s and frame 6 at 0.18 s, so the two possible due times fall into
  // different frames.
  EXPECT_EQ(goneIn, 6);
}

// Destroys a node from the Draw phase.
class DestroyingDrawSystem : public WorldSystem {
 public:
  explicit DestroyingDrawSystem(World& world) : WorldSystem(world) {}
  void OnPhase(FramePhase phase) override {
    if (phase != FramePhase::Draw || !victim) return;
    GetWorld().Destroy(*victim);
    victim.Reset();
  }
  Ref<Node> victim;
};

TEST_F(DestructionTest, DestroyAskedWhileDrawingTakesEffectInTheSameFrame) {
  Recorder& victim = Make("victim");
  Ref<Node> node = victim.GetNode();
  world.GetSystem<DestroyingDrawSystem>().victim = node;
  // Queued nodes are otherwise torn down before drawing, so a request made in the draw phase needs
  // another pass later in the same frame.
  Step();
  EXPECT_FALSE(node);
}

TEST(WorldClockTest, NotANumberFrameTimeCountsAsZero) {
  World world;
  // Adding NaN to a clock would make it NaN for good, so this frame has to add nothing for the
  // next one to read 0.1.
  world.Step(std::numeric_limits<float>::quiet_NaN());
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(world.GetTime().Elapsed(), 0.1f);
  EXPECT_FLOAT_EQ(world.GetTime().UnscaledElapsed(), 0.1f);
}

TEST_F(DestructionTest, DelayedComponentDestroyLeavesTheNode) {
  Recorder& a = Make("a");
  Ref<Recorder> ref = a;
  Ref<Node> node = a.GetNode();
  world.Destroy(a, 0.05f);
  Step(2);
  EXPECT_TRUE(ref);
  Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(node);
  EXPECT_EQ(node->ComponentCount(), 0u);
}

TEST_F(DestructionTest, DeferredDestroyFromAnUpdateLetsTheVictimFinishTheFrame) {
  Recorder& killer = Make("killer");
  Recorder& victim = Make("victim");
  victim.On(Callback::Update, [&] { log.Add("victim.Update"); });
  victim.On(Callback::LateUpdate, [&] { log.Add("victim.LateUpdate"); });
  Step();
  // The killer was made first and updates first, so the victim's Update and LateUpdate lines prove
  // that a queued node still takes part in the rest of the frame.
  killer.On(Callback::Update, [&] { world.Destroy(victim.GetNode()); });
  log.Take();
  Step();
  EXPECT_EQ(log.Take(),
            (Lines{"victim.Update", "victim.LateUpdate", "victim.OnDisable", "victim.OnDestroy"}));
}

TEST_F(DestructionTest, ImmediateDestroyFromAnUpdateStopsTheVictimAtOnce) {
  Recorder& killer = Make("killer");
  Recorder& victim = Make("victim");
  Ref<Node> victimNode = victim.GetNode();
  victim.On(Callback::Update, [&] { log.Add("victim.Update"); });
  victim.On(Callback::LateUpdate, [&] { log.Add("victim.LateUpdate"); });
  Step();
  killer.On(Callback::Update, [&] {
    // In the second frame the victim is gone, so the Ref is checked before it is followed; that
    // frame logs only the killer's line.
    if (victimNode) world.DestroyImmediate(*victimNode);
    log.Add("killer.Update done");
  });
  log.Take();
  Step(2);
  EXPECT_EQ(log.Take(), (Lines{"victim.OnDisable", "victim.OnDestroy", "killer.Update done",
                               "killer.Update done"}));
}

TEST_F(DestructionTest, ComponentDestroyingItsOwnNodeFromUpdateIsSafe) {
  Recorder& self = Make("self");
  Make("other");
  Ref<Node> node = self.GetNode();
  // The component is torn down while its own Update is still running. No Step came before, so both
  // Start lines show up here, and the start pass is over before the first Update.
  self.On(Callback::Update, [&] { world.DestroyImmediate(self.GetNode()); });
  log.Take();
  Step(2);
  EXPECT_FALSE(node);
  EXPECT_EQ(log.Take(), (Lines{"self.Start", "other.Start", "self.OnDisable", "self.OnDestroy"}));
}

TEST_F(DestructionTest, ComponentDestroyingItsNodeFromItsOwnOnDisableIsDestroyedOnce) {
  Recorder& a = Make("a");
  AddQuietRecorder(a.GetNode(), log, "other");
  Step();
  // Destroying the component runs its OnDisable, which destroys the whole node from inside that
  // call. The inner call takes "other" all the way down; a is already being destroyed, so its
  // OnDestroy comes last and only once.
  a.On(Callback::OnDisable, [&] { world.DestroyImmediate(a.GetNode()); });
  log.Take();
  world.DestroyImmediate(a);
  EXPECT_EQ(log.Take(),
            (Lines{"a.OnDisable", "other.OnDisable", "other.OnDestroy", "a.OnDestroy"}));
  Step();
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(DestructionTest, ComponentReenabledFromItsOwnOnDisableWhileBeingDestroyedStaysGone) {
  Recorder& a = Make("a");
  Step();
  // Turning it off and on again would normally run OnEnable and put it back among the updated
  // components. Neither may happen here, and an OnEnable line would show in the log because only
  // the update callbacks are muted.
  a.On(Callback::OnDisable, [&] {
    a.SetEnabled(false);
    a.SetEnabled(true);
  });
  log.Take();
  world.Destroy(a);
  Step();
  EXPECT_EQ(log.Take(), (Lines{"a.OnDisable", "a.OnDestroy"}));
  Step(2);  // a freed component left in the update list would be called here
  EXPECT_TRUE(log.Take().empty());
}

// Callbacks of a dying subtree move nodes in and out of it; every node still ends up
// either destroyed with all its callbacks or alive and whole.
class DyingSubtreeTest : public DestructionTest {
 protected:
  // The member initialisers below have made all four nodes by the time this body runs, so the Step
  // gets their Start over with and Take leaves an empty log.
  DyingSubtreeTest() {
    Step();
    log.Take();
  }
  Recorder& parent = Make("parent");
  Recorder& child = Make("child", &parent.GetNode());
  Recorder& late = Make("late", &child.GetNode());  // torn down after parent and child
  Recorder& outsider = Make("outsider");
};

TEST_F(DyingSubtreeTest, NodeCannotBeMovedUnderADyingNode) {
  LogCapture capture;
  Ref<Node> moved = outsider.GetNode();
  outsider.StartRoutine(Forever());
  // Runs in the middle of the teardown, when late has not had its OnDisable yet but is already
  // doomed as part of the parent's subtree. The move is refused with an error naming the node that
  // was to move.
  parent.On(Callback::OnDisable, [&] { outsider.GetNode().SetParent(&late.GetNode()); });
  world.DestroyImmediate(parent.GetNode());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->Parent(), nullptr);
  EXPECT_TRUE(moved->ActiveInHierarchy());
  EXPECT_EQ(world.RunningRoutineCount(), 1u);
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "\"outsider\""));
  Step(2);  // the outsider keeps running; nothing of it was freed
  EXPECT_EQ(world.RootCount(), 1u);
}

TEST_F(DyingSubtreeTest, DyingNodeCannotBeMovedOutOfItsSubtree) {
  LogCapture capture;
  Ref<Node> lateNode = late.GetNode();
  // The reverse move: late tries to leave for a living parent before its own turn. It is refused,
  // so late stays in the subtree and is destroyed with it.
  parent.On(Callback::OnDisable, [&] { late.GetNode().SetParent(&outsider.GetNode()); });
  world.DestroyImmediate(parent.GetNode());
  EXPECT_FALSE(lateNode);
  EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), "late.OnDestroy"), 1);
  EXPECT_EQ(outsider.GetNode().ChildCount(), 0u) << "no destroyed node is left behind";
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "\"late\""));
  Step();
  world.DestroyImmediate(outsider.GetNode());
  EXPECT_EQ(world.RootCount(), 0u);
}

class StartsARoutineInAwake : public Component {
 public:
  void Awake() override { StartRoutine(Forever()); }
};

TEST_F(DyingSubtreeTest, NodeCreatedUnderADyingNodeGoesWithIt) {
  Ref<Node> made;
  parent.On(Callback::OnDisable, [&] {
    Node& node = world.CreateNode("made", &late.GetNode());
    node.AddComponent<StartsARoutineInAwake>();
    made = node;
  });
  world.DestroyImmediate(parent.GetNode());
  EXPECT_FALSE(made);
  // Zero shows that no routine of the new component outlived the node, though it was created after
  // the teardown had begun.
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
  Step(2);
}

TEST_F(DestructionTest, DestroyFromOnDestroyHappensInTheSamePass) {
  Recorder& first = Make("first");
  Recorder& second = Make("second");
  Recorder& third = Make("third");
  Ref<Node> refs[] = {first.GetNode(), second.GetNode(), third.GetNode()};
  // Both requests come while destruction is under way: second is queued during the pass, and third
  // is destroyed inside second's own OnDestroy. All three must be gone after a single Step.
  first.On(Callback::OnDestroy, [&] { world.Destroy(second.GetNode()); });
  second.On(Callback::OnDestroy, [&] { world.DestroyImmediate(third.GetNode()); });
  Step();
  log.Take();
  world.Destroy(first.GetNode());
  Step();
  EXPECT_EQ(log.Take(), (Lines{"first.OnDisable", "first.OnDestroy",    //
                               "second.OnDisable", "second.OnDestroy",  //
                               "third.OnDisable", "third.OnDestroy"}));
  for (const Ref<Node>& ref : refs) EXPECT_FALSE(ref);
}

TEST_F(DestructionTest, DestroyingTheWorldRunsOnDisableAndOnDestroyOnceForEveryone) {
  CallLog teardown;
  {
    World doomed;
    Node& parent = doomed.CreateNode("parent");
    AddQuietRecorder(parent, teardown, "parent");
    AddQuietRecorder(doomed.CreateNode("child", &parent), teardown, "child");
    Node& off = doomed.CreateNode("off");
    AddQuietRecorder(off, teardown, "off").SetEnabled(false);
    doomed.Step(Time::kFixedDelta);
    teardown.Take();
  }
  EXPECT_EQ(teardown.Take(), (Lines{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy",
                                    "child.OnDestroy", "off.OnDestroy"}));
}

TEST_F(DestructionTest, NodesMadeWhileTheWorldIsDestroyedNeverWakeUp) {
  LogCapture capture;  // the debris cannot start its routine
  CallLog teardown;
  {
    World doomed;
    Node& crate = doomed.CreateNode("crate");
    Recorder& recorder = AddQuietRecorder(crate, teardown, "crate");
    // Breaking the crate leaves debris behind, even when the whole world goes.
    recorder.On(Callback::OnDestroy, [&] {
      // Called from inside the world's destructor. A node made here is accepted but must not wake:
      // otherwise debris.Awake and debris.OnEnable would appear in the log.
      Node& debris = doomed.CreateNode("debris");
      AddQuietRecorder(debris, teardown, "debris").StartRoutine(Forever());
    });
    doomed.Step(Time::kFixedDelta);
    teardown.Take();
  }
  EXPECT_EQ(teardown.Take(), (Lines{"crate.OnDisable", "crate.OnDestroy"}));
}

// A service that must exist once: a duplicate removes its own node in Awake.
class SoloService : public Component {
 public:
  SoloService(Ref<SoloService>* instance, CallLog* log) : _instance(instance), _log(log) {}
  void Awake() override {
    // The first service finds the slot empty and takes it; a later one finds it filled. Returning
    // after the destroy keeps the duplicate from taking the original's place.
    if (*_instance) {
      _log->Add(GetNode().Name() + " is a duplicate");
      // Awake runs inside AddComponent, Adopt or SetActive, so those calls return to the test with
      // the node already gone.
      GetWorld().DestroyImmediate(GetNode());
      return;
    }
    *_instance = this;
  }
  // Must not use _instance: the slot belongs to the derived fixture and is destroyed before the
  // world in its base, whose teardown still calls this.
  void OnDestroy() override { _log->Add(GetNode().Name() + ".OnDestroy"); }

 private:
  Ref<SoloService>* _instance;
  CallLog* _log;
};

class DuplicateServiceTest : public DestructionTest {
 protected:
  void SetUp() override {
    Node& original = world.CreateNode("original");
    original.AddComponent<SoloService>(&instance, &log);
    ASSERT_TRUE(instance);
    log.Take();
  }
  // The original lives on untouched and the world keeps running.
  void ExpectOnlyTheOriginalRemains() {
    EXPECT_TRUE(instance);
    EXPECT_EQ(&instance->GetNode(), world.Find("original"));
    Step(3);
    EXPECT_TRUE(instance);
    // Counts root nodes, so a test must destroy its own helper nodes before it calls this.
    EXPECT_EQ(world.RootCount(), 1u);
  }

  Ref<SoloService> instance;
};

TEST_F(DuplicateServiceTest, AddedToAnActiveNode) {
  Node& duplicate = world.CreateNode("duplicate");
  Ref<Node> ref = duplicate;
  duplicate.AddComponent<SoloService>(&instance, &log);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.Take(), (Lines{"duplicate is a duplicate", "duplicate.OnDestroy"}));
  ExpectOnlyTheOriginalRemains();
}

TEST_F(DuplicateServiceTest, AdoptedWithMoreComponentsAndChildren) {
  auto tree = std::make_unique<Node>("duplicate");
  // Outside a world nothing wakes yet, so the order is fixed first: SoloService, then "after",
  // then the child. Adopt wakes SoloService first, and the node is gone before the other two have
  // their turn.
  tree->AddComponent<SoloService>(&instance, &log);
  AddQuietRecorder(*tree, log, "after");
  auto child = std::make_unique<Node>("child");
  AddQuietRecorder(*child, log, "child");
  tree->AddChild(std::move(child));
  Ref<Node> ref = world.Adopt(std::move(tree));
  EXPECT_FALSE(ref);
  // Nothing else on the node was awoken, so nothing else hears OnDestroy.
  EXPECT_EQ(log.Take(), (Lines{"duplicate is a duplicate", "duplicate.OnDestroy"}));
  ExpectOnlyTheOriginalRemains();
}

TEST_F(DuplicateServiceTest, AwokenByActivatingItsParent) {
  Node& parent = world.CreateNode("parent");
  parent.SetActive(false);
  Node& duplicate = world.CreateNode("duplicate", &parent);
  // Under an inactive parent AddComponent does not wake the service, so the duplicate stays until
  // the parent is switched on.
  duplicate.AddComponent<SoloService>(&instance, &log);
  AddQuietRecorder(world.CreateNode("sibling", &parent), log, "sibling");
  Ref<Node> ref = duplicate;
  // Waking goes through the children while the first of them removes itself; the sibling after it
  // must still be woken.
  parent.SetActive(true);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.Take(), (Lines{"duplicate is a duplicate", "duplicate.OnDestroy", "sibling.Awake",
                               "sibling.OnEnable"}));
  world.DestroyImmediate(parent);
  ExpectOnlyTheOriginalRemains();
}

TEST_F(DuplicateServiceTest, AddedFromInsideAnUpdate) {
  Recorder& spawner = Make("spawner");
  Ref<Node> spawned;
  spawner.On(Callback::Update, [&] {
    spawner.On(Callback::Update, nullptr);
    Node& duplicate = world.CreateNode("duplicate");
    spawned = duplicate;
    duplicate.AddComponent<SoloService>(&instance, &log);
  });
  Step();
  EXPECT_FALSE(spawned);
  world.DestroyImmediate(spawner.GetNode());
  ExpectOnlyTheOriginalRemains();
}

}  // namespace
}  // namespace engine
