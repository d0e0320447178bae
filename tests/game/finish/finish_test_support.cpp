/*
 * Opens the game on a level, hands clothes and gems to the HUD, and steps frame by frame until the
 * zone has finished or the win screen is up. A test opens the level first and calls Carry before
 * the machine reaches the zone, because the reward is worked out on entry.
 */
#include "finish_test_support.h"

#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/ui/ui_controller.h"

namespace game::test {

void FinishTest::OpenFinishLine(std::vector<std::string> levels) {
  OpenGame(std::move(levels));
  // The machine's first contact with the ground begins a few steps in; a jump made before
  // it would be stopped by it.
  Step(5);
}

void FinishTest::Carry(int clothes, int gems) {
  for (int i = 0; i < clothes; ++i) Hud().IncreaseClothCounter();
  for (int i = 0; i < gems; ++i) Hud().ChangeGemBalance(1);
}

void FinishTest::ReachFinish() {
  StartLevel();
  // At most 180 frames, three seconds at 60 steps a second, so a missed jump fails instead of
  // hanging.
  for (int frame = 0; frame < 180 && !Zone().Finished(); ++frame) Step();
  ASSERT_TRUE(Zone().Finished()) << "the machine never entered the finish area";
}

void FinishTest::RunToWin(float seconds) {
  const int frames = static_cast<int>(seconds * 60.0f);
  for (int frame = 0; frame < frames && !Hud().WinScreenEnabled(); ++frame) Step();
  ASSERT_TRUE(Hud().WinScreenEnabled()) << "no win screen within " << seconds << " s";
}

engine::Node& FinishTest::FinishNode() const {
  engine::Node* level = Game().LevelController()->CurrentLevelNode();
  EXPECT_NE(level, nullptr);
  engine::Node* finish = level->Find("Finish");
  EXPECT_NE(finish, nullptr);
  return *finish;
}

VictoryZone& FinishTest::Zone() const {
  VictoryZone* zone = Game().LevelController()->CurrentSettings()->VictoryZone();
  // The zone named by the level settings must be the very component on the Finish node.
  EXPECT_EQ(zone, FinishNode().GetComponent<VictoryZone>());
  return *zone;
}

}  // namespace game::test
