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
#include "tests/game/finish/finish_test_support.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// The game with the time service the pause goes through; on the "finish_line" fixture when the
// test opens it (see FinishTest).
template <typename Base>
class WithPauseControl : public Base {
 protected:
  // Runs after the base constructor has made the world and before a test opens the scene, so the
  // time service is there when the pause control starts. A test that calls NewWorld would lose
  // this node.
  WithPauseControl() {
    this->_world->CreateNode("TimeManager").template AddComponent<Plinth::TimeManager>();
  }

  void PressNextFrame(engine::Key key) {
    this->_input->KeyPress(this->_input->Frame() + 1, key);
    this->_input->KeyRelease(this->_input->Frame() + 1, key);
  }
  // The control sits on the same node as the UIController, and the overlay is found below that
  // node, so both can be reached only after the scene is open.
  [[nodiscard]] PauseControl& Control() const {
    return *this->Hud().GetNode().template GetComponent<PauseControl>();
  }
  [[nodiscard]] engine::Node& Overlay() const { return *this->Hud().GetNode().Find("Pause"); }
  [[nodiscard]] Plinth::ITimeManager& Time() const { return *Plinth::TimeManager::Instance(); }
};

using PauseControlTest = WithPauseControl<GameTest>;
using PauseAtTheFinishTest = WithPauseControl<FinishTest>;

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
  // The world still steps these 30 frames; only the zero timescale and the closed CanPlay hold the
  // machine, which is why its position has to match exactly.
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
  // The application is never told that it is back in front, so the click alone resumes the game.
  // The checks follow without a Step because the click has to take effect at once.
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
  // A resume would have set CanPlay to true; a restart leaves it false until the new attempt is
  // started.
  EXPECT_FALSE(GameController::CanPlay);
  EXPECT_TRUE(Hud().StartScreenEnabled()) << "back on the start screen of the attempt";
}

TEST_F(PauseAtTheFinishTest, RIsIgnoredFromTheFinishLineUntilTheWinScreenShows) {
  StoreProgress(4, 0, 0);
  OpenFinishLine();
  Carry(12, 2);
  ReachFinish();
  ASSERT_TRUE(Game().Finishing());
  // Taken once the win is already stored, so the same count after the win screen shows that the
  // reward isn't added a second time.
  const int32_t storedGems = Progress().GemsCount();
  ASSERT_EQ(Progress().LevelNumber(), 5) << "the win is stored at the finish line";

  PressNextFrame(engine::Key::R);
  Step();
  EXPECT_TRUE(Game().Finishing()) << "the finish goes on";
  EXPECT_FALSE(Hud().StartScreenEnabled()) << "no new attempt under the dropping pile";
  // The second try comes from inside a pause, where R would restart an ordinary attempt, as the
  // test above shows.
  PressNextFrame(engine::Key::Escape);
  Step();
  PressNextFrame(engine::Key::R);
  Step();
  EXPECT_TRUE(Control().Paused()) << "R leaves a pause during the finish as it is";
  // The finish has to be resumed before RunToWin, since a timescale of zero would keep it from
  // getting there.
  PressNextFrame(engine::Key::Escape);
  Step();

  RunToWin();
  EXPECT_FALSE(Game().Finishing());
  EXPECT_FALSE(Hud().StartScreenEnabled()) << "one screen: the win, not the start under it";
  // Both numbers given to Carry come back tripled: 12 * 3 + 2 * 3 = 42.
  EXPECT_EQ(Hud().Earned(), 36 + 3 * 2) << "x3: twelve of 24 clothes";
  EXPECT_EQ(Progress().GemsCount(), storedGems);
  EXPECT_EQ(Progress().LevelNumber(), 5);

  PressNextFrame(engine::Key::R);
  Step();
  EXPECT_FALSE(Hud().WinScreenEnabled()) << "on the win screen R restarts, as its button";
  EXPECT_TRUE(Hud().StartScreenEnabled());
  EXPECT_FALSE(Game().Finishing());
  // Still 5 after the restart: leaving the win screen with R doesn't store another level.
  EXPECT_EQ(Progress().LevelNumber(), 5);
}

}  // namespace
}  // namespace game::test
