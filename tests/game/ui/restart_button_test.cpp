// The on-screen restart button, pressed as a player presses it: during play it abandons the
// attempt; from the finish line on, while it slides out, it is no longer the player's and
// the finish runs to its win screen with the whole stored win.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/finish/finish_test_support.h"

namespace game::test {
namespace {

class RestartButtonTest : public FinishTest {
 protected:
  [[nodiscard]] engine::Button& Button() const {
    return *Hud().GetNode().Find("Restart")->GetComponent<engine::Button>();
  }
  // A press and release on the restart button's centre, where it stands now.
  void TapTheButton() {
    auto* rect = Button().GetNode().GetComponent<engine::RectTransform>();
    const engine::Rect area = rect->CanvasRect();
    const engine::Vec2 at = rect->GetCanvas()->CanvasToScreen((area.min + area.max) * 0.5f);
    _input->Tap(_input->Frame() + 1, at);
    Step(2);
  }
  [[nodiscard]] const engine::Node* Level() const {
    return Game().LevelController()->CurrentLevelNode();
  }
};

TEST_F(RestartButtonTest, DuringPlayATapOnItAbandonsTheAttempt) {
  StoreProgress(2, 5, 0);
  OpenFinishLine({"flat"});
  StartLevel();
  Hud().ChangeGemBalance(3);
  StepSeconds(1.0f);  // slid in
  ASSERT_TRUE(Button().IsInteractable());
  const engine::Node* played = Level();
  TapTheButton();
  EXPECT_TRUE(Hud().StartScreenEnabled());
  EXPECT_NE(Level(), played) << "a fresh copy of the level";
  EXPECT_EQ(Progress().GemsCount(), 5) << "the attempt's gems taken back";
  EXPECT_EQ(Progress().LevelNumber(), 2);
}

TEST_F(RestartButtonTest, FromTheFinishLineNoRestartTouchesTheStoredWin) {
  StoreProgress(4, 10, 0);
  OpenFinishLine();
  Carry(12, 2);
  StartLevel();
  // Back from the finish line, and on until the button has slid in, as after a longer level.
  Machine().machine->SetPosition({-4.0f, 0.71f, 0.0f});
  Body().SetVelocity({0.0f, 0.0f});
  StepSeconds(1.0f);
  ASSERT_TRUE(Button().IsInteractable());
  for (int frame = 0; frame < 300 && !Game().Finishing(); ++frame) {
    if (frame % 40 == 0) SpaceNextFrame();
    Step();
  }
  ASSERT_TRUE(Game().Finishing());
  const int32_t gems = Progress().GemsCount();
  ASSERT_EQ(Progress().LevelNumber(), 5) << "the win is stored at the finish line";
  const engine::Node* played = Level();

  EXPECT_FALSE(Button().IsInteractable()) << "sliding out, not the player's";
  TapTheButton();    // still on screen: its slide has only begun
  Game().Restart();  // nor any other caller's
  EXPECT_TRUE(Game().Finishing());
  EXPECT_FALSE(Hud().StartScreenEnabled());
  EXPECT_EQ(Level(), played);
  EXPECT_EQ(Hud().ClothCollected(), 12);
  EXPECT_EQ(Progress().GemsCount(), gems);
  EXPECT_EQ(Progress().LevelNumber(), 5);
  EXPECT_EQ(Progress().PrefabIndex(), 0);

  RunToWin();
  EXPECT_EQ(Progress().GemsCount(), gems) << "the whole reward kept";
  EXPECT_EQ(Hud().Earned(), 36 + 3 * 2);
  Game().Restart();  // the win screen's continue
  EXPECT_TRUE(Hud().StartScreenEnabled());
  EXPECT_EQ(Progress().GemsCount(), gems);
  EXPECT_EQ(Progress().LevelNumber(), 5);
}

}  // namespace
}  // namespace game::test
