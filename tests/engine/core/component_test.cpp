// The component lifecycle: which callbacks run, in which order, in which frame.

#include "engine/core/component.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "recorder.h"

namespace engine {
namespace {

using test::Callback;
using test::CallLog;
using test::Recorder;

// One node in a world, components that log into one list, and a "--" line
// at the start of every frame so the expected lists read frame by frame.
struct LifecycleScene {
  CallLog log;  // outlives the world, whose teardown still logs
  World world;
  Node& node = world.CreateNode("n");

  Recorder& Add(const std::string& name) { return node.AddComponent<Recorder>(log, name); }
  // A component that is already disabled when it joins the node.
  Recorder& AddDisabled(const std::string& name) {
    auto made = std::make_unique<Recorder>(log, name);
    made->SetEnabled(false);
    return static_cast<Recorder&>(node.AttachComponent(std::move(made)));
  }
  // Frames of exactly one fixed step, so FixedUpdate shows where it runs.
  void Step() {
    log.Add("--");
    world.Step(Time::kFixedDelta);
  }
};

struct LifecycleCase {
  const char* name;
  std::function<void(LifecycleScene&)> script;
  std::vector<std::string> expected;
};

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTest, CallsRunInTheExpectedOrder) {
  LifecycleScene scene;
  GetParam().script(scene);
  EXPECT_EQ(scene.log.Lines(), GetParam().expected);
}

const LifecycleCase kLifecycleCases[] = {
    {"AddToActiveNodeAwakesAndEnablesAtOnceThenStartsInTheFirstFrame",
     [](LifecycleScene& s) {
       s.Add("a");
       s.Step();
       s.Step();
     },
     {"a.Awake", "a.OnEnable",                      //
      "--", "a.Start", "a.Update", "a.LateUpdate",  //
      "--", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},

    {"AddToInactiveNodeWaitsUntilTheNodeFirstBecomesActive",
     [](LifecycleScene& s) {
       s.node.SetActive(false);
       s.Add("a");
       s.Step();
       s.node.SetActive(true);
       s.Step();
     },
     {"--", "a.Awake", "a.OnEnable",  //
      "--", "a.Start", "a.Update", "a.LateUpdate"}},

    {"DisabledComponentIsAwokenButNeverEnabledStartedOrUpdated",
     [](LifecycleScene& s) {
       s.AddDisabled("a");
       s.Step();
       s.Step();
     },
     {"a.Awake", "--", "--"}},

    {"EnablingLaterGivesOnEnableAtOnceAndStartInTheNextStartPass",
     [](LifecycleScene& s) {
       Recorder& a = s.AddDisabled("a");
       s.Step();
       a.SetEnabled(true);
       s.Step();
     },
     {"a.Awake", "--", "a.OnEnable",  //
      "--", "a.Start", "a.Update", "a.LateUpdate"}},

    {"EnabledFromAnotherUpdateStartsInTheNextFrame",
     [](LifecycleScene& s) {
       Recorder& b = s.Add("b");
       Recorder& a = s.AddDisabled("a");
       b.On(Callback::Update, [&a] { a.SetEnabled(true); });
       s.Step();
       s.Step();
     },
     {"b.Awake", "b.OnEnable", "a.Awake",                         //
      "--", "b.Start", "b.Update", "a.OnEnable", "b.LateUpdate",  //
      "--", "b.FixedUpdate", "a.Start", "b.Update", "a.Update", "b.LateUpdate", "a.LateUpdate"}},

    {"StartRunsOnlyOnceAcrossDisableAndEnable",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       s.Step();
       a.SetEnabled(false);
       a.SetEnabled(true);
       s.Step();
     },
     {"a.Awake", "a.OnEnable",                                                   //
      "--", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnEnable",  //
      "--", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},

    {"DisabledBeforeItsFirstFrameIsNotStarted",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       a.SetEnabled(false);
       s.Step();
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "--"}},

    {"NodeDeactivatedBeforeTheFirstFrameStartsItWhenBackWithoutASecondAwake",
     [](LifecycleScene& s) {
       s.Add("a");
       s.node.SetActive(false);
       s.Step();
       s.node.SetActive(true);
       s.Step();
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable",  //
      "--", "a.OnEnable",                      //
      "--", "a.Start", "a.Update", "a.LateUpdate"}},

    {"ComponentAddedDuringStartStartsInTheSamePass",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       a.On(Callback::Start, [&s] { s.Add("b"); });
       s.Step();
     },
     {"a.Awake", "a.OnEnable",  //
      "--", "a.Start", "b.Awake", "b.OnEnable", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
      "b.LateUpdate"}},

    {"ComponentAddedDuringUpdateStartsInTheNextFrame",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       a.On(Callback::Update, [&s, &a] {
         a.On(Callback::Update, nullptr);
         s.Add("b");
       });
       s.Step();
       s.Step();
     },
     {"a.Awake", "a.OnEnable",                                               //
      "--", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate",  //
      "--", "a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},

    {"ComponentAddedDuringFixedUpdateStartsInThatFramesStartPass",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       s.Step();
       a.On(Callback::FixedUpdate, [&s, &a] {
         a.On(Callback::FixedUpdate, nullptr);
         s.Add("b");
       });
       s.Step();
     },
     {"a.Awake", "a.OnEnable",                      //
      "--", "a.Start", "a.Update", "a.LateUpdate",  //
      "--", "a.FixedUpdate", "b.Awake", "b.OnEnable", "b.Start", "a.Update", "b.Update",
      "a.LateUpdate", "b.LateUpdate"}},

    {"DestroyedComponentGoesAtTheEndOfTheFrame",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       s.Step();
       s.world.Destroy(a);
       s.Step();
       s.Step();
     },
     {"a.Awake", "a.OnEnable",                                                          //
      "--", "a.Start", "a.Update", "a.LateUpdate",                                      //
      "--", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy",  //
      "--"}},

    {"ComponentDestroyedBeforeItsFirstFrameStillRunsThatFrame",
     [](LifecycleScene& s) {
       Recorder& a = s.Add("a");
       s.world.Destroy(a);
       s.Step();
     },
     {"a.Awake", "a.OnEnable",  //
      "--", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}},

    {"DestroyingADisabledComponentSkipsOnDisable",
     [](LifecycleScene& s) {
       Recorder& a = s.AddDisabled("a");
       s.world.DestroyImmediate(a);
       s.Step();
     },
     {"a.Awake", "a.OnDestroy", "--"}},

    {"ComponentThatWasNeverAwokenGetsNoCallbacksWhenDestroyed",
     [](LifecycleScene& s) {
       s.node.SetActive(false);
       s.Add("a");
       s.world.DestroyImmediate(s.node);
       s.Step();
     },
     {"--"}},
};

INSTANTIATE_TEST_SUITE_P(Component, LifecycleTest, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(ComponentTest, IsActiveAndEnabledFollowsTheFlagAndTheNode) {
  CallLog log;
  World world;
  Node& node = world.CreateNode("n");
  Recorder& a = node.AddComponent<Recorder>(log, "a");
  EXPECT_TRUE(a.IsActiveAndEnabled());
  a.SetEnabled(false);
  EXPECT_FALSE(a.IsActiveAndEnabled());
  EXPECT_FALSE(a.Enabled());
  a.SetEnabled(true);
  node.SetActive(false);
  EXPECT_FALSE(a.IsActiveAndEnabled());
  EXPECT_TRUE(a.Enabled());
  node.SetActive(true);
  EXPECT_TRUE(a.IsActiveAndEnabled());
}

TEST(ComponentTest, ComponentsOfAStandAloneNodeRunNoCallbacksUntilAdopted) {
  CallLog log;
  World world;
  auto tree = std::make_unique<Node>("tree");
  tree->AddComponent<Recorder>(log, "a");
  EXPECT_TRUE(log.Lines().empty());
  world.Adopt(std::move(tree));
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

class PauseListener : public Component {
 public:
  explicit PauseListener(std::vector<bool>& heard) : _heard(heard) {}
  void OnApplicationPause(bool paused) override { _heard.push_back(paused); }

 private:
  std::vector<bool>& _heard;
};

TEST(ComponentTest, ApplicationPauseReachesOnlyActiveAndEnabledComponents) {
  World world;
  std::vector<bool> active;
  std::vector<bool> disabled;
  std::vector<bool> inactive;
  world.CreateNode("on").AddComponent<PauseListener>(active);
  world.CreateNode("off").AddComponent<PauseListener>(disabled).SetEnabled(false);
  Node& hidden = world.CreateNode("hidden");
  hidden.AddComponent<PauseListener>(inactive);
  hidden.SetActive(false);

  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  EXPECT_FALSE(world.ApplicationPaused());
  EXPECT_EQ(active, (std::vector<bool>{true, false}));
  EXPECT_TRUE(disabled.empty());
  EXPECT_TRUE(inactive.empty());
}

class ThrowingComponent : public Component {
 public:
  void Update() override { throw std::runtime_error("bad wash"); }
};

TEST(ComponentTest, AnExceptionInACallbackIsLoggedAndTheFrameCarriesOn) {
  LogCapture capture;
  CallLog log;
  World world;
  Node& node = world.CreateNode("Drum");
  node.AddComponent<ThrowingComponent>();
  Recorder& after = node.AddComponent<Recorder>(log, "after");
  after.Mute(Callback::FixedUpdate);
  log.Take();
  world.Step(0.01f);
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"after.Start", "after.Update", "after.LateUpdate"}));
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "Update on node \"Drum\""));
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "bad wash"));
}

}  // namespace
}  // namespace engine
