// Routines: when each kind of wait resumes, and every way a routine is stopped.

#include "engine/core/routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "recorder.h"

namespace engine {
namespace {

using test::Callback;
using test::CallLog;
using test::Recorder;
using Lines = std::vector<std::string>;

// Adds nothing to Component. It gives the tests an owner for routines that writes no lines of its
// own into the log.
class Host : public Component {};

// Logs "<name> freed" when the routine frame holding it is destroyed.
struct Probe {
  CallLog* log;
  std::string name;
  Probe(CallLog* into, std::string label) : log(into), name(std::move(label)) {}
  // A copy would log a second "freed" line when destroyed, and the stop tests count exactly one.
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() { log->Add(name + " freed"); }
};

// The name is taken by value because a coroutine copies such parameters into its frame. A
// reference to the caller's temporary string would dangle after the first wait.
template <class Wait>
Routine LogAfter(Wait wait, CallLog* log, std::string name) {
  log->Add(name + " begins");
  co_await wait;
  log->Add(name + " resumed");
}

// Never ends by itself, so its "freed" line appears only when something stops it or the world goes
// away.
Routine LogEveryFrame(CallLog* log, std::string name) {
  Probe probe(log, name);
  for (;;) {
    co_await NextFrame();
    log->Add(name);
  }
}

Routine Child(CallLog* log, bool waits) {
  Probe probe(log, "child");
  log->Add("child begins");
  // With waits false the body runs to its end without suspending. It is still a coroutine, because
  // a co_await appears in it.
  if (waits) co_await NextFrame();
  log->Add("child ends");
}

Routine Parent(CallLog* log, bool childWaits) {
  Probe probe(log, "parent");
  log->Add("parent begins");
  // Awaiting a Routine directly nests it: the child runs as part of this one and is stopped with
  // it. AwaitHandle below waits on a separately started routine instead.
  co_await Child(log, childWaits);
  log->Add("parent carries on");
  co_await NextFrame();
  log->Add("parent ends");
}

Routine AwaitHandle(RoutineHandle handle, CallLog* log, std::string name) {
  Probe probe(log, name);
  // Waiting by handle does not take ownership, so the awaited routine keeps its own owner and
  // lifetime.
  co_await handle;
  log->Add(name + " carries on");
}

class RoutineTest : public ::testing::Test {
 protected:
  // A frame marker, then one frame of dt.
  void Step(float dt = Time::kFixedDelta) {
    // Lines before the marker came from outside the frame, and lines after it from the frame
    // itself or later calls.
    log.Add("--");
    world.Step(dt);
  }

  // The order of these members matters. The log comes before the world so that it is destroyed
  // after it, and probes freed during the world's teardown can still write. The node and host are
  // built from the members above them.
  CallLog log;
  World world;
  Node& node = world.CreateNode("n");
  Host& host = node.AddComponent<Host>();
};

TEST_F(RoutineTest, StartRunsTheBodyAtOnceUpToItsFirstWait) {
  RoutineHandle handle = host.StartRoutine(LogAfter(NextFrame(), &log, "r"));
  // No frame has been stepped yet, so this line can only have come from inside StartRoutine.
  EXPECT_EQ(log.Take(), (Lines{"r begins"}));
  EXPECT_TRUE(host.IsRoutineRunning(handle));
  EXPECT_EQ(world.RunningRoutineCount(), 1u);
  Step();
  EXPECT_EQ(log.Take(), (Lines{"--", "r resumed"}));
  EXPECT_FALSE(host.IsRoutineRunning(handle));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
  host.StopRoutine(handle);  // an ended routine's handle stays safe to use
}

TEST_F(RoutineTest, RoutineWithoutAWaitEndsInsideStart) {
  RoutineHandle handle = host.StartRoutine(Child(&log, false));
  // The locals are already freed when StartRoutine returns, and the handle it gives back refers to
  // a routine that has ended.
  EXPECT_EQ(log.Take(), (Lines{"child begins", "child ends", "child freed"}));
  EXPECT_FALSE(host.IsRoutineRunning(handle));
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAfterUpdate) {
  Recorder& recorder = node.AddComponent<Recorder>(log, "c");
  recorder.Mute(Callback::FixedUpdate);
  recorder.Mute(Callback::LateUpdate);
  host.StartRoutine(LogEveryFrame(&log, "tick"));
  // Drops the Awake and OnEnable lines from adding the component. Start is still to come, in the
  // first frame.
  log.Take();
  Step();
  Step();
  // Each frame has a single "tick", and it follows Update. Start shows up only in the first frame.
  EXPECT_EQ(log.Take(), (Lines{"--", "c.Start", "c.Update", "tick", "--", "c.Update", "tick"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAtTheEndOfTheFrameItWasAwaitedIn) {
  Recorder& recorder = node.AddComponent<Recorder>(log, "c");
  recorder.Mute(Callback::FixedUpdate);
  // Muting hides the line but not the action, so the one set below still runs.
  recorder.Mute(Callback::Update);
  recorder.On(Callback::Update, [&] {
    // Clears the action so that only the first Update starts a routine. Replacing it while it runs
    // is fine because Recorder calls a copy.
    recorder.On(Callback::Update, nullptr);
    host.StartRoutine(LogAfter(EndOfFrame(), &log, "from update"));
  });
  log.Take();
  Step();
  EXPECT_EQ(log.Take(),
            (Lines{"--", "c.Start", "from update begins", "c.LateUpdate", "from update resumed"}));
}

// The second wait begins while the end-of-frame pass is still running, which is the case the test
// below is after.
Routine EndOfFrameTwice(CallLog* log) {
  co_await EndOfFrame();
  log->Add("first end of frame");
  co_await EndOfFrame();
  log->Add("second end of frame");
}

TEST_F(RoutineTest, EndOfFrameAwaitedAtTheEndOfAFrameWaitsForTheNextOne) {
  host.StartRoutine(EndOfFrameTwice(&log));
  Step();
  Step();
  // If the pass also picked up waits added during it, both lines would land in the first frame.
  EXPECT_EQ(log.Take(), (Lines{"--", "first end of frame", "--", "second end of frame"}));
}

struct SecondsCase {
  const char* name;
  float seconds;
  float timeScale;
  int expectedFrame;  // of 0.02 s frames; 0: not within 50 frames
};

class SecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsTest, ResumesOnceTheSecondsHavePassedInScaledTime) {
  world.GetTime().SetScale(GetParam().timeScale);
  RoutineHandle handle = host.StartRoutine(LogAfter(Seconds(GetParam().seconds), &log, "r"));
  int resumedIn = 0;
  // Stops at the first frame in which the routine has ended. If that never happens within 50
  // frames, resumedIn keeps its 0, which the paused case expects.
  for (int frame = 1; frame <= 50 && resumedIn == 0; ++frame) {
    world.Step(Time::kFixedDelta);
    if (!host.IsRoutineRunning(handle)) resumedIn = frame;
  }
  EXPECT_EQ(resumedIn, GetParam().expectedFrame);
}

// At normal speed 0.1 / 0.02 gives 5 frames. At half speed each frame counts for 0.01, hence 10. A
// wait of 0.005 still takes a whole frame, as does a wait of zero.
INSTANTIATE_TEST_SUITE_P(Routine, SecondsTest,
                         ::testing::Values(SecondsCase{"NormalSpeed", 0.1f, 1.0f, 5},
                                           SecondsCase{"HalfSpeedTakesTwiceAsLong", 0.1f, 0.5f, 10},
                                           SecondsCase{"StopsWhileTimeIsPaused", 0.1f, 0.0f, 0},
                                           SecondsCase{"ZeroWaitsForTheNextFrame", 0.0f, 1.0f, 1},
                                           SecondsCase{"ShorterThanAFrame", 0.005f, 1.0f, 1}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(RoutineTest, SecondsCarryOnWhenTimeIsUnpaused) {
  RoutineHandle handle = host.StartRoutine(LogAfter(Seconds(0.05f), &log, "r"));
  // Leaves 0.03 of the 0.05 seconds. The ten paused frames below must not use up any of it.
  world.Step(0.02f);
  world.GetTime().SetScale(0.0f);
  for (int i = 0; i < 10; ++i) world.Step(0.02f);
  EXPECT_TRUE(host.IsRoutineRunning(handle));
  world.GetTime().SetScale(1.0f);
  world.Step(0.02f);
  // Only 0.04 scaled seconds have passed here; the next frame brings it to 0.06 and ends the wait.
  EXPECT_TRUE(host.IsRoutineRunning(handle));
  world.Step(0.02f);
  EXPECT_FALSE(host.IsRoutineRunning(handle));
}

TEST_F(RoutineTest, UntilChecksItsConditionOncePerFrameFromTheNextFrame) {
  bool ready = true;  // already true: still waits for the next frame
  int checks = 0;
  host.StartRoutine(LogAfter(Until([&] {
                               // The counter and flag are captured by reference, so the test can
                               // see how often the condition was asked.
                               ++checks;
                               return ready && checks >= 3;
                             }),
                             &log, "r"));
  // Starting the routine only registers the wait and does not evaluate the condition.
  EXPECT_EQ(checks, 0);
  Step();
  Step();
  EXPECT_EQ(checks, 2);
  Step();
  EXPECT_EQ(checks, 3);
  Step();
  EXPECT_EQ(checks, 3) << "not checked again once it held";
  EXPECT_EQ(log.Take(), (Lines{"r begins", "--", "--", "--", "r resumed", "--"}));
}

TEST_F(RoutineTest, AwaitingAHandleCarriesOnInThePassTheOtherRoutineEnds) {
  // Three frames of 0.02 make 0.06, so this ends in the third frame, and the waiter has to follow
  // without another marker in between.
  RoutineHandle awaited = host.StartRoutine(LogAfter(Seconds(0.05f), &log, "awaited"));
  host.StartRoutine(AwaitHandle(awaited, &log, "waiter"));
  log.Take();
  Step();
  Step();
  Step();
  EXPECT_EQ(log.Take(),
            (Lines{"--", "--", "--", "awaited resumed", "waiter carries on", "waiter freed"}));
}

TEST_F(RoutineTest, AwaitingAHandleThatHasEndedCarriesOnAtOnce) {
  RoutineHandle ended = host.StartRoutine(Child(&log, false));
  log.Take();
  // There is nothing to wait for, so the waiter runs to its end inside StartRoutine. An empty
  // handle, tried below, behaves the same way.
  host.StartRoutine(AwaitHandle(ended, &log, "waiter"));
  EXPECT_EQ(log.Take(), (Lines{"waiter carries on", "waiter freed"}));
  host.StartRoutine(AwaitHandle(RoutineHandle{}, &log, "none"));
  EXPECT_EQ(log.Take(), (Lines{"none carries on", "none freed"}));
}

TEST_F(RoutineTest, AwaitingAHandleCarriesOnWhenTheOtherRoutineIsStopped) {
  Node& other = world.CreateNode("other");
  // The awaited routine lives on a different node, so destroying that node stops it and leaves the
  // waiter's owner alive.
  Host& otherHost = other.AddComponent<Host>();
  RoutineHandle awaited = otherHost.StartRoutine(LogEveryFrame(&log, "awaited"));
  host.StartRoutine(AwaitHandle(awaited, &log, "waiter"));
  log.Take();
  world.DestroyImmediate(other);
  // Being stopped counts as ending for whoever waits on the handle. The waiter runs inside
  // DestroyImmediate, with no frame stepped.
  EXPECT_EQ(log.Take(), (Lines{"awaited freed", "waiter carries on", "waiter freed"}));
}

TEST_F(RoutineTest, AwaitingANestedRoutineRunsItAtOnceAndCarriesOnWhenItEnds) {
  host.StartRoutine(Parent(&log, true));
  EXPECT_EQ(log.Take(), (Lines{"parent begins", "child begins"}));
  Step();
  // The parent carries on in the frame its child ends, but the NextFrame it then awaits belongs to
  // the following frame.
  EXPECT_EQ(log.Take(), (Lines{"--", "child ends", "child freed", "parent carries on"}));
  Step();
  EXPECT_EQ(log.Take(), (Lines{"--", "parent ends", "parent freed"}));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineThatDoesNotWaitLetsTheParentCarryOnAtOnce) {
  host.StartRoutine(Parent(&log, false));
  EXPECT_EQ(log.Take(), (Lines{"parent begins", "child begins", "child ends", "child freed",
                               "parent carries on"}));
}

TEST_F(RoutineTest, StoppingARoutineAlsoStopsTheNestedRoutineItIsAwaiting) {
  // The nested routine has no handle of its own outside; it is part of its parent.
  RoutineHandle parent = host.StartRoutine(Parent(&log, true));
  log.Take();
  host.StopRoutine(parent);
  // The count drops at once, without waiting for a frame.
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
  Step();
  // The parent's locals are freed before the nested routine's, and the frame after the marker runs
  // neither.
  EXPECT_EQ(log.Take(), (Lines{"parent freed", "child freed", "--"}));
}

// Takes a pointer to the handle because the handle does not exist until StartRoutine returns.
// Reading it after the first wait is late enough.
Routine ChildStoppingItsParent(Host* host, RoutineHandle* parent, CallLog* log) {
  Probe probe(log, "child");
  co_await NextFrame();
  host->StopRoutine(*parent);
  log->Add("child stopped its parent");
  co_await NextFrame();
  log->Add("never");
}

Routine ParentOf(Host* host, RoutineHandle* self, CallLog* log) {
  Probe probe(log, "parent");
  co_await ChildStoppingItsParent(host, self, log);
  log->Add("never");
}

TEST_F(RoutineTest, NestedRoutineStoppingItsParentStopsBoth) {
  // Declared separately so its address can go into the routine that is about to fill it.
  RoutineHandle parent;
  parent = host.StartRoutine(ParentOf(&host, &parent, &log));
  Step();
  Step();
  // The parent is suspended, so its frame is freed inside StopRoutine. The child is the one
  // executing, so it runs on to its next wait and is freed there.
  EXPECT_EQ(log.Take(),
            (Lines{"--", "parent freed", "child stopped its parent", "child freed", "--"}));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppingAWaiterLeavesTheRoutineItAwaitsByHandleRunning) {
  RoutineHandle awaited = host.StartRoutine(LogEveryFrame(&log, "awaited"));
  RoutineHandle waiter = host.StartRoutine(AwaitHandle(awaited, &log, "waiter"));
  // Stops the waiter alone, unlike stopping a parent, which takes its nested routine along.
  host.StopRoutine(waiter);
  EXPECT_TRUE(host.IsRoutineRunning(awaited));
  Step();
  EXPECT_EQ(log.Take(), (Lines{"waiter freed", "--", "awaited"}));
}

TEST_F(RoutineTest, SeveralRoutinesOnOneComponentRunInStartOrder) {
  RoutineHandle a = host.StartRoutine(LogEveryFrame(&log, "a"));
  host.StartRoutine(LogEveryFrame(&log, "b"));
  host.StartRoutine(LogEveryFrame(&log, "c"));
  Step();
  // Removing the first routine must not disturb the order of the two that remain.
  host.StopRoutine(a);
  EXPECT_FALSE(host.IsRoutineRunning(a));
  Step();
  EXPECT_EQ(log.Take(), (Lines{"--", "a", "b", "c", "a freed", "--", "b", "c"}));
  host.StopAllRoutines();
  EXPECT_EQ(log.Take(), (Lines{"b freed", "c freed"}));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

// ---------------------------------------------------------------- stopping

struct StopCase {
  const char* name;
  // The world, node and host are passed in because the table of cases is built before any fixture
  // exists.
  std::function<void(World&, Node& node, Host& host)> stop;
};

class RoutineStopTest : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStopTest, RoutineStopsAndFreesItsLocals) {
  RoutineHandle flat = host.StartRoutine(LogEveryFrame(&log, "flat"));
  RoutineHandle nested = host.StartRoutine(Parent(&log, true));
  // After this frame the nested child has already ended and the parent sits at its last NextFrame,
  // so one more frame would log "parent ends" if the stop failed.
  Step();
  log.Take();
  GetParam().stop(world, node, host);
  // Asked of the world, because some of the cases have destroyed the host by now.
  EXPECT_FALSE(world.IsRoutineRunning(flat));
  EXPECT_FALSE(world.IsRoutineRunning(nested));
  Step();
  Step();
  Lines lines = log.Take();
  // Lines are counted instead of compared as a list, so a case may free the two routines in either
  // order.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "flat freed"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "parent freed"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "flat"), 0) << "ran after being stopped";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "parent ends"), 0) << "ran after being stopped";
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

const StopCase kStopCases[] = {
    {"NodeDeactivated", [](World&, Node& n, Host&) { n.SetActive(false); }},
    {"ParentDeactivated",
     [](World& w, Node& n, Host&) {
       // The node is moved under an active parent first, and only the parent is then switched off.
       // This checks that being inactive through an ancestor stops routines too.
       Node& parent = w.CreateNode("parent");
       n.SetParent(&parent);
       parent.SetActive(false);
     }},
    {"NodeDestroyedImmediately", [](World& w, Node& n, Host&) { w.DestroyImmediate(n); }},
    {"ComponentDestroyedImmediately", [](World& w, Node&, Host& h) { w.DestroyImmediate(h); }},
    {"StopAllRoutines", [](World&, Node&, Host& h) { h.StopAllRoutines(); }},
};

INSTANTIATE_TEST_SUITE_P(Routine, RoutineStopTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(RoutineTest, DeferredDestroyStopsRoutinesAtTheEndOfTheFrame) {
  node.AddComponent<Recorder>(log, "c").Mute(Callback::FixedUpdate);
  host.StartRoutine(LogEveryFrame(&log, "r"));
  // Only marks the node, so it still gets a whole frame, with its routine resumed as usual.
  world.Destroy(node);
  log.Take();
  Step();
  // The routine is freed before OnDisable and OnDestroy, so those callbacks run with it already
  // gone.
  EXPECT_EQ(log.Take(), (Lines{"--", "c.Start", "c.Update", "r", "c.LateUpdate", "r freed",
                               "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(RoutineTest, ReactivatingANodeDoesNotRestartItsRoutines) {
  RoutineHandle handle = host.StartRoutine(LogEveryFrame(&log, "r"));
  // No frame passes between off and on. The stop therefore has to happen in this call, as "r
  // freed" ahead of the marker shows.
  node.SetActive(false);
  node.SetActive(true);
  Step();
  EXPECT_FALSE(host.IsRoutineRunning(handle));
  EXPECT_EQ(log.Take(), (Lines{"r freed", "--"}));
}

TEST_F(RoutineTest, DisablingTheComponentLeavesItsRoutinesRunning) {
  RoutineHandle handle = host.StartRoutine(LogEveryFrame(&log, "r"));
  // Routines depend on the node being active and not on the component being enabled.
  host.SetEnabled(false);
  Step();
  EXPECT_TRUE(host.IsRoutineRunning(handle));
  EXPECT_EQ(log.Take(), (Lines{"--", "r"}));
}

Routine StopsItself(Host* host, RoutineHandle* self, CallLog* log) {
  Probe probe(log, "self");
  co_await NextFrame();
  host->StopRoutine(*self);
  // The handle already reads as stopped here, although the body is still executing and its locals
  // last until the next wait.
  log->Add(host->IsRoutineRunning(*self) ? "still running" : "stopped");
  co_await NextFrame();
  log->Add("never");
}

TEST_F(RoutineTest, RoutineCanStopItself) {
  RoutineHandle self;
  self = host.StartRoutine(StopsItself(&host, &self, &log));
  RoutineHandle other = host.StartRoutine(LogEveryFrame(&log, "other"));
  Step();
  Step();
  // The routine after it still gets its turn in the same frame, so stopping in mid-pass must not
  // skip a neighbour.
  EXPECT_EQ(log.Take(), (Lines{"--", "stopped", "self freed", "other", "--", "other"}));
  EXPECT_TRUE(host.IsRoutineRunning(other));
}

Routine DeactivatesItsOwnNode(Node* node, CallLog* log) {
  Probe probe(log, "deactivator");
  co_await NextFrame();
  // Stops every routine on the node, this one included. The others are suspended and freed during
  // the call, while this one runs on to its next wait.
  node->SetActive(false);
  log->Add("deactivated");
  co_await NextFrame();
  log->Add("never");
}

TEST_F(RoutineTest, RoutineCanDeactivateItsOwnNode) {
  // Started first, so it ticks once before the node is switched off in that same frame.
  RoutineHandle other = host.StartRoutine(LogEveryFrame(&log, "other"));
  RoutineHandle self = host.StartRoutine(DeactivatesItsOwnNode(&node, &log));
  Step();
  EXPECT_FALSE(host.IsRoutineRunning(self));
  EXPECT_FALSE(host.IsRoutineRunning(other));
  // Switching the node back on and stepping again would reveal a routine that had only been
  // paused.
  node.SetActive(true);
  Step();
  EXPECT_EQ(log.Take(),
            (Lines{"--", "other", "other freed", "deactivated", "deactivator freed", "--"}));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

Routine DestroysItsOwnNode(World* world, Node* node, CallLog* log) {
  Probe probe(log, "destroyer");
  co_await NextFrame();
  // The node and its components are gone after this call, so the rest of the body may use only the
  // log.
  world->DestroyImmediate(*node);
  log->Add("destroyed");
  co_await NextFrame();
  log->Add("never");
}

TEST_F(RoutineTest, RoutineCanDestroyItsOwnNodeImmediately) {
  // The plain references to the node and host are dead after the first Step, so the test asks
  // through this weak ref.
  Ref<Node> ref = node;
  host.StartRoutine(DestroysItsOwnNode(&world, &node, &log));
  Step();
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.Take(), (Lines{"--", "destroyed", "destroyer freed", "--"}));
}

TEST_F(RoutineTest, StoppingARoutineWhoseAwaiterIsOnADeactivatedNodeDoesNotResumeIt) {
  // The awaited routine runs on the parent, the waiter on the child; deactivating
  // the parent stops both, and the waiter must not run on a node already inactive.
  Node& child = world.CreateNode("child", &node);
  Host& childHost = child.AddComponent<Host>();
  RoutineHandle awaited = host.StartRoutine(LogEveryFrame(&log, "awaited"));
  RoutineHandle waiter = childHost.StartRoutine(AwaitHandle(awaited, &log, "waiter"));
  // The awaited routine stops first, which would normally wake the waiter. Its own node is already
  // inactive, so it is freed without a "carries on" line.
  node.SetActive(false);
  EXPECT_FALSE(world.IsRoutineRunning(waiter));
  EXPECT_EQ(log.Take(), (Lines{"awaited freed", "waiter freed"}));
}

TEST_F(RoutineTest, DestroyingANodeDoesNotResumeAWaiterInTheSameSubtree) {
  Node& child = world.CreateNode("child", &node);
  Host& childHost = child.AddComponent<Host>();
  RoutineHandle awaited = host.StartRoutine(LogEveryFrame(&log, "awaited"));
  childHost.StartRoutine(AwaitHandle(awaited, &log, "waiter"));
  // The same rule holds for destruction: a waiter inside the doomed subtree is freed and not
  // resumed.
  world.DestroyImmediate(node);
  EXPECT_EQ(log.Take(), (Lines{"awaited freed", "waiter freed"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveNodeRunsNothingAndLogsAnError) {
  LogCapture capture;
  node.SetActive(false);
  RoutineHandle handle = host.StartRoutine(LogAfter(NextFrame(), &log, "r"));
  EXPECT_TRUE(handle.IsNone());
  // The missing "r begins" shows that calling the coroutine function runs none of its body; only a
  // successful start does.
  EXPECT_TRUE(log.Take().empty());
  // The error has to name the node, in quotes, so a reader of the log can find it.
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "\"n\""));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

// Starts a routine from Awake, before it has been enabled.
class StartsInAwake : public Component {
 public:
  explicit StartsInAwake(CallLog* log) : _log(log) {}
  // The handle is kept in a member because AddComponent returns only after this has run.
  void Awake() override { handle = StartRoutine(LogAfter(NextFrame(), _log, "from awake")); }
  RoutineHandle handle;

 private:
  CallLog* _log;
};

TEST_F(RoutineTest, RoutineCanStartFromAwake) {
  StartsInAwake& starter = node.AddComponent<StartsInAwake>(&log);
  // Holds straight after AddComponent, so being enabled later in the same call did not stop the
  // routine.
  EXPECT_TRUE(starter.IsRoutineRunning(starter.handle));
  Step();
  EXPECT_EQ(log.Take(), (Lines{"from awake begins", "--", "from awake resumed"}));
}

TEST_F(RoutineTest, RoutineCanStartOnADisabledComponentOfAnActiveNode) {
  // Here the component is disabled before the start, and the active node is what allows it.
  host.SetEnabled(false);
  RoutineHandle handle = host.StartRoutine(LogAfter(NextFrame(), &log, "r"));
  EXPECT_TRUE(host.IsRoutineRunning(handle));
  Step();
  EXPECT_EQ(log.Take(), (Lines{"r begins", "--", "r resumed"}));
}

TEST_F(RoutineTest, RoutineStartedWhileBeingDestroyedRunsNothing) {
  LogCapture capture;
  Recorder& recorder = node.AddComponent<Recorder>(log, "c");
  RoutineHandle fromDisable;
  RoutineHandle fromDestroy;
  // Both teardown callbacks try to start a routine. Each attempt must give an empty handle and one
  // logged error, hence the count of 2 below.
  recorder.On(Callback::OnDisable, [&] {
    fromDisable = recorder.StartRoutine(LogAfter(NextFrame(), &log, "from disable"));
  });
  recorder.On(Callback::OnDestroy, [&] {
    fromDestroy = recorder.StartRoutine(LogAfter(NextFrame(), &log, "from destroy"));
  });
  log.Take();
  world.DestroyImmediate(node);
  EXPECT_TRUE(fromDisable.IsNone());
  EXPECT_TRUE(fromDestroy.IsNone());
  EXPECT_EQ(log.Take(), (Lines{"c.OnDisable", "c.OnDestroy"}));
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

Routine Throws(CallLog* log) {
  Probe probe(log, "thrower");
  co_await NextFrame();
  // Thrown after a wait, so it surfaces while the world is resuming routines and not inside
  // StartRoutine.
  throw std::runtime_error("drum jammed");
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALoggedError) {
  LogCapture capture;
  RoutineHandle handle = host.StartRoutine(Throws(&log));
  host.StartRoutine(LogEveryFrame(&log, "other"));
  Step();
  EXPECT_FALSE(host.IsRoutineRunning(handle));
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "drum jammed"));
  // The exception does not escape Step, its routine's locals are freed, and the next routine in
  // the pass still runs.
  EXPECT_EQ(log.Take(), (Lines{"--", "thrower freed", "other"}));
}

// Its condition switches the routine's own node off, which stops the routine mid-check.
Routine WaitsOnAConditionThatDeactivatesItsNode(Node* node, CallLog* log) {
  Probe probe(log, "waiter");
  co_await Until([node] {
    node->SetActive(false);
    // Reports success although the routine has just been stopped, so the result must not lead to a
    // resume.
    return true;
  });
  log->Add("waiter carried on");
}

TEST_F(RoutineTest, ConditionThatStopsItsOwnRoutineEndsItWithoutResuming) {
  host.StartRoutine(WaitsOnAConditionThatDeactivatesItsNode(&node, &log));
  Step();
  EXPECT_EQ(log.Take(), (Lines{"--", "waiter freed"}));
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

Routine ChildThatDeactivates(Node* node, CallLog* log) {
  log->Add("child switches the node off");
  node->SetActive(false);
  // Makes this a coroutine although it never waits. It runs from start to end inside its parent's
  // co_await.
  co_return;
}

Routine ParentOfADeactivatingChild(Node* node, CallLog* log) {
  Probe probe(log, "parent");
  // By the time the child ends, the node is inactive and this routine is stopped, so it is freed
  // here and not continued.
  co_await ChildThatDeactivates(node, log);
  log->Add("parent carried on");
}

TEST_F(RoutineTest, ParentStoppedByItsNestedRoutineDoesNotCarryOn) {
  host.StartRoutine(ParentOfADeactivatingChild(&node, &log));
  // All of this happens inside StartRoutine, before any frame, so a routine can be stopped before
  // its start call returns.
  EXPECT_EQ(log.Take(), (Lines{"child switches the node off", "parent freed"}));
  EXPECT_FALSE(node.ActiveSelf());
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

}  // namespace
}  // namespace engine
