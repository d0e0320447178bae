// Attempts driven through the game's own scene: start, loss, restart and what they log.
#include "game/flow/game_controller.h"

#include "engine/physics2d/rigidbody2d.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// Checks how an attempt begins and ends by opening a scene with one level and driving it through
// input or direct calls. A tap or space press needs a following Step to take effect, while
// StartLevel and Lose show their results before any step. The static GameController::CanPlay, the
// HUD screens and the log are the shared state the tests read.
class GameControllerTest : public GameTest {};

TEST_F(GameControllerTest, ATapBeforeTheStartDoesNothing) {
  OpenGame({"flat"});
  Hud().EnableStartScreen(false);  // a press on it would be its start control's
  const engine::Vec2 before = Body().Position();
  TapNextFrame();
  // Each press gets ten frames, so a start that came a few frames late would show up too.
  Step(10);
  SpaceNextFrame();
  Step(10);
  EXPECT_FALSE(GameController::CanPlay);
  EXPECT_NEAR(Body().Position().x, before.x, 1e-4f);
  EXPECT_NEAR(Body().Velocity().y, 0.0f, 1e-4f);
}

TEST_F(GameControllerTest, ATapOnTheStartScreenStartsTheLevel) {
  OpenGame({"flat"});
  TapNextFrame();
  Step();
  EXPECT_TRUE(GameController::CanPlay);
  EXPECT_FALSE(Hud().StartScreenEnabled());
}

TEST_F(GameControllerTest, StartLevelLeavesTheGroundAtOnce) {
  OpenGame({"flat"});
  StartLevel();
  EXPECT_TRUE(GameController::CanPlay);
  EXPECT_FALSE(Hud().StartScreenEnabled());
  EXPECT_TRUE(Hud().ClothCounterShown());
  // The launch velocity is read before any step, because gravity would already have changed the
  // exact 9 after one.
  EXPECT_FLOAT_EQ(Body().Velocity().x, 4.5f);
  EXPECT_FLOAT_EQ(Body().Velocity().y, 9.0f);
  Step();
  EXPECT_GT(Body().Position().y, 0.71f);
}

TEST_F(GameControllerTest, LevelOneLogsItsStartAndLossExactly) {
  OpenGame({"flat"});
  StartLevel();
  Game().Lose();
  EXPECT_TRUE(_log.Contains(engine::LogLevel::Info, "Start level: 1"));
  EXPECT_TRUE(_log.Contains(engine::LogLevel::Info, "Lose on level: 1"));
  EXPECT_TRUE(Hud().LoseScreenEnabled());
  EXPECT_FALSE(Hud().ClothCounterShown());
  EXPECT_FALSE(Vacuum().Enabled());
}

TEST_F(GameControllerTest, AnAttemptIsLostOnce) {
  OpenGame({"flat"});
  StartLevel();
  Game().Lose();
  Hud().EnableLoseScreen(false);  // a second loss would show it again
  Game().Lose();
  // Counting the lines catches a second loss, which a check that the text is present would miss.
  EXPECT_EQ(LinesWith("Lose on level"), 1u);
  EXPECT_FALSE(Hud().LoseScreenEnabled());
}

}  // namespace
}  // namespace game::test
