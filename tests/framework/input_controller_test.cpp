// Pointer input: the record of a press and the events of each frame, driven by a scripted feed.

#include "framework/input_controller.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "framework/time_manager.h"
#include "framework_test_support.h"

namespace Plinth {
namespace {

using engine::Vec2;

// One event as a subscriber saw it, with the frame it came in.
struct Heard {
  // Taken from the world's frame counter when the event arrives; the scripts below use the same
  // numbering.
  int64_t frame;
  std::string event;
  MouseData data;
};

class InputControllerTest : public test::FrameworkTest {
 protected:
  // The input system takes ownership of the feed, and the fixture keeps a reference for scripting
  // it. That reference is valid while the world's input system holds this feed.
  InputControllerTest()
      : _feed(engine::InputSystem::Of(*_world).SetFeed(
            std::make_unique<engine::ScriptedInputFeed>())) {}

  InputController& Create(const char* name = "InputController") {
    return _world->CreateNode(name).AddComponent<InputController>();
  }

  void Listen(IInputController& input) {
    auto record = [this](const char* event) {
      // Captures the event name by value, as the outer lambda's parameter is gone by the time an
      // event fires. The name itself is a string literal, so the pointer stays good.
      return [this, event](MouseData data) {
        _heard.push_back({_world->GetTime().FrameCount(), event, data});
      };
    };
    input.OnMouseTouchedEvent().Add(record("touched"));
    input.OnMouseHoldEvent().Add(record("hold"));
    input.OnMouseReleasedEvent().Add(record("released"));
  }

  std::vector<std::string> Sequence() const {
    std::vector<std::string> lines;
    for (const Heard& h : _heard) lines.push_back(fmt::format("{} {}", h.frame, h.event));
    return lines;
  }

  engine::ScriptedInputFeed& _feed;
  std::vector<Heard> _heard;
};

// Describes a record with no movement behind it yet. The first events of a press carry one, and so
// does the controller after a release.
void ExpectFresh(const MouseData& data) {
  EXPECT_FALSE(data.IsTouching());
  EXPECT_FALSE(data.PrevMousePos().has_value());
  EXPECT_EQ(data.FrameDragDelta(), Vec2(0.0f));
  EXPECT_EQ(data.SummaryDragDelta(), Vec2(0.0f));
  EXPECT_EQ(data.SummaryDragDistance(), 0.0f);
}

TEST_F(InputControllerTest, AFourFramePressReportsTouchedHoldsAndReleasedWithThePathLength) {
  Listen(Create());
  _feed.Press(1, {100, 200}).MoveTo(2, {110, 200}).MoveTo(3, {110, 230}).Release(4);
  // Runs one frame past the release, to show that no event follows it.
  Step(5);

  // The press frame gives both touched and hold, while the release frame gives released without a
  // hold. The match must be exact before the entries are indexed.
  ASSERT_EQ(Sequence(),
            (std::vector<std::string>{"1 touched", "1 hold", "2 hold", "3 hold", "4 released"}));
  ExpectFresh(_heard[0].data);
  ExpectFresh(_heard[1].data);

  // Events carry the record as it stood before the current frame's move. In frame 2 the pointer is
  // already at (110, 200), but the delta is still zero; the move of 10 shows up in frame 3.
  const MouseData& second = _heard[2].data;
  EXPECT_TRUE(second.IsTouching());
  EXPECT_EQ(second.PrevMousePos(), Vec2(100, 200));
  EXPECT_EQ(second.FrameDragDelta(), Vec2(0, 0));

  const MouseData& third = _heard[3].data;
  EXPECT_EQ(third.PrevMousePos(), Vec2(110, 200));
  EXPECT_EQ(third.FrameDragDelta(), Vec2(10, 0));

  const MouseData& released = _heard[4].data;
  EXPECT_TRUE(released.IsTouching());
  EXPECT_EQ(released.PrevMousePos(), Vec2(110, 230));
  EXPECT_EQ(released.FrameDragDelta(), Vec2(0, 30));
  // The delta adds the moves as vectors, (10, 0) + (0, 30), while the distance adds their lengths,
  // 10 + 30 = 40.
  EXPECT_EQ(released.SummaryDragDelta(), Vec2(10, 30));
  EXPECT_FLOAT_EQ(released.SummaryDragDistance(), 40.0f)
      << "the path, not the straight line of about 31.6";

  // Every record of the press keeps the time the press began; afterwards the record is fresh.
  const float began = _heard[0].data.TouchTimeScaled();
  for (const Heard& h : _heard)
    EXPECT_EQ(h.data.TouchTimeScaled(), began) << h.frame << " " << h.event;
  ExpectFresh(InputController::Instance()->MouseData());
}

TEST_F(InputControllerTest, APressAndReleaseWithinOneFrameIsTouchedThenReleasedWithoutHold) {
  Listen(Create());
  // A hold of 0 frames puts press and release in the same frame. The record never gets past its
  // fresh state, so even the released event carries a fresh one.
  _feed.Tap(2, {40, 50}, 0);
  Step(3);
  ASSERT_EQ(Sequence(), (std::vector<std::string>{"2 touched", "2 released"}));
  ExpectFresh(_heard[0].data);
  ExpectFresh(_heard[1].data);
}

TEST_F(InputControllerTest, EachPressStartsFromAFreshRecordAtItsOwnTime) {
  Listen(Create());
  // The first press moves by (30, 40), a path of 50, and the second does not move. Any distance on
  // the second release would be left over from the first.
  _feed.Press(1, {0, 0}).MoveTo(2, {30, 40}).Release(3).Press(10, {5, 5}).Release(12);
  Step(13);
  ASSERT_EQ(Sequence(),
            (std::vector<std::string>{"1 touched", "1 hold", "2 hold", "3 released", "10 touched",
                                      "10 hold", "11 hold", "12 released"}));
  const MouseData& secondRelease = _heard.back().data;
  EXPECT_EQ(secondRelease.SummaryDragDistance(), 0.0f)
      << "nothing carried over from the first press";
  // Entry 4 is the second press's touched event, so its start time must be later than that of
  // entry 0.
  EXPECT_GT(_heard[4].data.TouchTimeScaled(), _heard[0].data.TouchTimeScaled());
}

TEST_F(InputControllerTest, AReleaseAndANewPressInOneFrameEndTheOldPressBeforeTheNew) {
  Listen(Create());
  // Frame 3 holds both the release of the first press and the start of the second, at a different
  // place. The jump from (30, 40) to (50, 50) must not count as a drag in either path.
  _feed.Press(1, {0, 0}).MoveTo(2, {30, 40}).Release(3).Press(3, {50, 50}).MoveTo(4, {50, 60});
  _feed.Release(5);
  Step(6);
  ASSERT_EQ(Sequence(), (std::vector<std::string>{"1 touched", "1 hold", "2 hold", "3 released",
                                                  "3 touched", "3 hold", "4 hold", "5 released"}));
  EXPECT_FLOAT_EQ(_heard[3].data.SummaryDragDistance(), 50.0f) << "the first press's own path";
  ExpectFresh(_heard[4].data);
  ExpectFresh(_heard[5].data);
  EXPECT_TRUE(_heard[6].data.IsTouching()) << "the finger is down";
  // The pointer is at (50, 60) in frame 4, but the previous position is where the second press
  // began, not where the first ended.
  EXPECT_EQ(_heard[6].data.PrevMousePos(), Vec2(50, 50));
  EXPECT_FLOAT_EQ(_heard[7].data.SummaryDragDistance(), 10.0f);
}

TEST_F(InputControllerTest, ScaledDurationStopsWhileThePauseHoldsAndUnscaledGoesOn) {
  _world->CreateNode("TimeManager").AddComponent<TimeManager>();
  InputController& input = Create();
  _feed.Press(1, {0, 0});
  // The press comes in frame 1, so 31 frames leave 30 after it: 30 / 60 = 0.5 s.
  Step(31);
  // This is a copy, yet its durations go on growing, because they are measured against the world's
  // clock when asked for. The start time is what stays fixed.
  const MouseData held = input.MouseData();
  EXPECT_NEAR(held.TouchDurationScaled(), 0.5f, 1e-4f);

  TimeManager::Instance()->SetIsPaused(true);
  Step(60);
  EXPECT_NEAR(held.TouchDurationScaled(), 0.5f, 1e-4f);
  // Unscaled time counts the 60 paused frames as well: 0.5 + 60 / 60 = 1.5 s.
  EXPECT_NEAR(held.TouchDurationUnscaled(), 1.5f, 1e-4f);
}

TEST_F(InputControllerTest, PositionOfAnOldSnapshotIsWhereThePointerIsNow) {
  Listen(Create());
  _feed.Press(1, {10, 10}).MoveTo(3, {70, 80});
  Step(3);
  // The first record was taken at (10, 10), but Position() reads the live pointer. Code that needs
  // the place of an earlier event has to store it itself.
  EXPECT_EQ(_heard.front().data.Position(), Vec2(70, 80));
}

TEST_F(InputControllerTest, CreationSwitchesMultiTouchOff) {
  // Confirms that multi-touch starts switched on; otherwise the check after Create() would prove
  // nothing.
  ASSERT_TRUE(engine::InputSystem::Of(*_world).MultiTouchEnabled());
  Create();
  EXPECT_FALSE(engine::InputSystem::Of(*_world).MultiTouchEnabled());
}

TEST_F(InputControllerTest, ASecondInputServiceIsDestroyedAtOnceAndTheFirstKeepsItsRecord) {
  InputController& first = Create();
  _feed.Press(1, {0, 0}).MoveTo(2, {3, 4});
  Step(2);
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<InputController>();
  // No step comes before this check: unlike the other services' extra nodes, this one must be gone
  // when AddComponent returns, so the result of that call is not kept.
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(InputController::Instance(), &first);
  // The move from (0, 0) to (3, 4) is 5 long. It must still be in the first record after the
  // second service has come and gone.
  EXPECT_FLOAT_EQ(first.MouseData().SummaryDragDistance(), 5.0f);
}

}  // namespace
}  // namespace Plinth
