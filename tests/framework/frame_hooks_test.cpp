// Frame hooks: the frame callbacks as events, and routines for objects that are not components.

#include "framework/frame_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "framework_test_support.h"

namespace Plinth {
namespace {

using Names = std::vector<std::string>;

class FrameHooksTest : public test::FrameworkTest {
 protected:
  // The base class has already built _world when this initializer runs, so the component can be
  // created here and bound to the reference.
  FrameHooksTest() : _hooks(_world->CreateNode("FrameHooks").AddComponent<FrameHooks>()) {}
  FrameHooks& _hooks;
};

TEST_F(FrameHooksTest, FiresUpdateAndLateUpdateEveryFrameAndFixedUpdateEveryStep) {
  Step();  // a new component starts before its first fixed step
  Names calls;
  _hooks.OnUpdate.Add([&] { calls.push_back("update"); });
  _hooks.OnLateUpdate.Add([&] { calls.push_back("late"); });
  _hooks.OnFixedUpdate.Add([&] { calls.push_back("fixed"); });
  _world->Step(0.04f);  // two fixed steps of 0.02 s
  // The list checks order as well as counts: 0.04 s holds two fixed steps, both run before the
  // update, and the late update comes last.
  EXPECT_EQ(calls, (Names{"fixed", "fixed", "update", "late"}));
  EXPECT_EQ(FrameHooks::Instance(), &_hooks);
  EXPECT_TRUE(_hooks.GetNode().SurvivesSceneLoad());
}

TEST_F(FrameHooksTest, TheDebugOverlayEventFiresOnlyWhenARendererDrawsIt) {
  int drawn = 0;
  _hooks.OnDrawGizmosEvent.Add([&] { ++drawn; });
  Step(3);
  EXPECT_EQ(drawn, 0);
  // Called by hand in place of a renderer, since the three steps above draw nothing.
  _hooks.OnDrawGizmos();
  EXPECT_EQ(drawn, 1);
}

// Waits before it counts, so n resumed frames give n. It never ends by itself, and the counter
// must outlive it.
engine::Routine CountFrames(int* frames) {
  for (;;) {
    co_await engine::NextFrame{};
    ++*frames;
  }
}

TEST_F(FrameHooksTest, RunsAndStopsRoutinesOnItsNode) {
  int frames = 0;
  engine::RoutineHandle handle = _hooks.StartRoutine(CountFrames(&frames));
  Step(2);
  // Two frames are counted by now; the two steps that follow must add none.
  _hooks.StopRoutine(handle);
  Step(2);
  EXPECT_EQ(frames, 2);
}

TEST_F(FrameHooksTest, ASecondInstanceDeactivatesAndRemovesItsNode) {
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<FrameHooks>();
  // Deactivation is immediate, while the removal is checked after the next step.
  EXPECT_FALSE(second.ActiveSelf());
  Step();
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(FrameHooks::Instance(), &_hooks);
}

}  // namespace
}  // namespace Plinth
