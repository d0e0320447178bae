// The desktop's keys: Escape pauses and resumes, R restarts, a lost focus pauses.
#include "game/ui/pause_control.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/ui/button.h"
#include "framework/time_manager.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

class PauseControlTest : public GameTest {
 protected:
  PauseControlTest() { _world->CreateNode("TimeManager").AddComponent<Plinth::TimeManager>(); }

  void PressNextFrame(engine::Key key) {
    _input->KeyPress(_input->Frame() + 1, key);
    _input->KeyRelease(_input->Frame() + 1, key);
  }
  [[nodiscard]] PauseControl& Control() const {
    return *Hud().GetNode().GetComponent<PauseControl>();
  }
  [[nodiscard]] engine::Node& Overlay() const { return *Hud().GetNode().Find("Pause"); }
  [[nodiscard]] Plinth::ITimeManager& Time() const { return *Plinth::TimeManager::Instance(); }
};

TEST_F(PauseControlTest, EscapeHoldsTheGameBehindTheOverlayAndResumesWhereItWas) {
  OpenGame({"flat"});
  EXPECT_FALSE(Overlay().ActiveSelf());
  StartLevel();
  Step(5);
  PressNextFrame(engine::Key::Escape);
  Step();
  ASSERT_TRUE(Control().Paused());
  EXPECT_TRUE(Time().IsPaused());
  EXPECT_FLOAT_EQ(Time().Timescale(), 0.0f);
  EXPECT_TRUE(Overlay().ActiveSelf());
  EXPECT_FALSE(GameController::CanPlay) << "no tap reaches the machine while paused";
  const engine::Vec2 held = Body().Position();
  SpaceNextFrame();  // a tap by key; a tap on the screen lands on the overlay and resumes
  Step(30);
  EXPECT_EQ(Body().Position(), held);

  PressNextFrame(engine::Key::Escape);
  Step();
  EXPECT_FALSE(Control().Paused());
  EXPECT_FALSE(Time().IsPaused());
  EXPECT_FALSE(Overlay().ActiveSelf());
  EXPECT_TRUE(GameController::CanPlay);
  Step(5);
  EXPECT_NE(Body().Position(), held);
}

TEST_F(PauseControlTest, AClickOnTheOverlayResumesAndALostFocusPauses) {
  OpenGame({"flat"});
  StartLevel();
  _world->SetApplicationPaused(true);
  Step();
  EXPECT_TRUE(Control().Paused());
  Overlay().GetComponent<engine::Button>()->Click();
  EXPECT_FALSE(Control().Paused());
  EXPECT_FALSE(Time().IsPaused());
  EXPECT_TRUE(GameController::CanPlay);
}

TEST_F(PauseControlTest, RRestartsTheAttemptAlsoFromThePause) {
  OpenGame({"flat"});
  StartLevel();
  Step(30);
  PressNextFrame(engine::Key::Escape);
  Step();
  PressNextFrame(engine::Key::R);
  Step();
  EXPECT_FALSE(Control().Paused());
  EXPECT_FALSE(Time().IsPaused());
  EXPECT_FALSE(GameController::CanPlay);
  EXPECT_TRUE(Hud().StartScreenEnabled()) << "back on the start screen of the attempt";
}

}  // namespace
}  // namespace game::test
