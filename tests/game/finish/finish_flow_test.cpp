// Whole attempts through the screens, as a player clicks them, with the stored progress
// checked after each step and after the program starts again.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/input/input_system.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/sqlite_prefs_store.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "finish_test_support.h"
#include "framework/data/data_manager.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/ui/ui_controller.h"

namespace game::test {
namespace {

class FinishFlowTest : public FinishTest {
 protected:
  engine::Button& ButtonAt(const char* path) const {
    engine::Node* node = Hud().GetNode().Find(path);
    EXPECT_NE(node, nullptr) << path;
    return *node->GetComponent<engine::Button>();
  }
  std::string TextAt(const char* path) const {
    return Hud().GetNode().Find(path)->GetComponent<engine::Text>()->GetText();
  }
  // Taken from the node of the level that was built, so it shows which template is really in play:
  // "flat" gives "Flat".
  std::string LevelName() const { return Game().LevelController()->CurrentLevelNode()->Name(); }
  // The player's progress in a preferences file, as the program keeps it.
  void UseStoreFile() {
    // The current store is let go first, so a store on the same file is closed before that file is
    // opened again.
    engine::SetPrefsStore(nullptr);
    engine::SetPrefsStore(engine::SqlitePrefsStore::Open(_dataFolder / "prefs.sqlite3").store);
  }
  // The program quits and starts again on the same preferences file.
  void Reopen(std::vector<std::string> levels) {
    // The world ends first, while the store it used is still set. The template cache and CanPlay
    // outlive a world, so they are reset as well; otherwise the new game would begin with state
    // that a newly started program does not have.
    _world.reset();
    UseStoreFile();
    engine::Templates::ClearCache();
    GameController::CanPlay = false;
    _world = std::make_unique<engine::World>();
    // _input points into a world, so it has to be set again for the new one.
    _input =
        &engine::InputSystem::Of(*_world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
    _world->CreateNode("DataManager").AddComponent<Plinth::DataManager>();
    OpenFinishLine(std::move(levels));
  }
};

TEST_F(FinishFlowTest, AWinLeadsThroughThePanelAndContinueToTheNextLevel) {
  UseStoreFile();
  StoreProgress(1, 10, 0);
  OpenFinishLine({"finish_line", "flat"});
  ASSERT_TRUE(Hud().StartScreenEnabled());
  Step(5);
  ButtonAt("StartScreen/Play").Click();
  ASSERT_TRUE(GameController::CanPlay);
  Carry(6, 2);  // a quarter of 24 clothes: x2
  // Waits at most 180 frames; the assert after the loop tells a finish from a timeout.
  for (int frame = 0; frame < 180 && !Zone().Finished(); ++frame) Step();
  ASSERT_TRUE(Zone().Finished());
  EXPECT_EQ(Progress().LevelNumber(), 2);
  // 10 stored, 2 picked up, 12 for 6 clothes at x2, and 2 more because the multiplier doubles the
  // gems: 26. It is stored when the zone finishes, before the win screen is up.
  EXPECT_EQ(Progress().GemsCount(), 10 + 2 + 12 + 2);
  EXPECT_EQ(Progress().PrefabIndex(), 1);  // the next level, stored with the win

  RunToWin();
  // The win screen is up before its button can be used, so the loop below waits for it, at most
  // 600 frames.
  EXPECT_FALSE(ButtonAt("WinScreen/Continue").Interactable());
  for (int frame = 0; frame < 600 && !ButtonAt("WinScreen/Continue").Interactable(); ++frame) {
    Step();
  }
  ASSERT_TRUE(ButtonAt("WinScreen/Continue").Interactable());
  Step(5);
  // The total counts the gems picked up as well: 2 + 12 + 2 = 16, the step from 10 to 26.
  EXPECT_EQ(TextAt("Reward/TotalLine/Value"), "+16");

  ButtonAt("WinScreen/Continue").Click();
  EXPECT_FALSE(Hud().WinScreenEnabled());
  EXPECT_TRUE(Hud().StartScreenEnabled());
  EXPECT_EQ(LevelName(), "Flat");
  // The win has already moved the index on, and Continue only builds that level. A second move
  // would wrap to (1 + 1) % 2 = 0.
  EXPECT_EQ(Progress().PrefabIndex(), 1);
  EXPECT_EQ(Progress().LevelNumber(), 2);
  EXPECT_EQ(Progress().GemsCount(), 26);
  EXPECT_EQ(TextAt("LevelBadge/Number"), "2");
  StepSeconds(1.0f);
  EXPECT_EQ(TextAt("Gems/Count"), "26");  // the reward counted into the counter

  Reopen({"finish_line", "flat"});
  EXPECT_EQ(LevelName(), "Flat");
  EXPECT_EQ(TextAt("LevelBadge/Number"), "2");
  EXPECT_EQ(TextAt("Gems/Count"), "26");
}

TEST_F(FinishFlowTest, TheLastLevelWrapsToTheFirstWhileTheNumberGoesOn) {
  // Index 1 is "finish_line", the last of the two levels opened below. The win takes the index to
  // (1 + 1) % 2 = 0 and the number from 7 to 8.
  StoreProgress(7, 0, 1);
  OpenFinishLine({"flat", "finish_line"});
  StartLevel();
  RunToWin();
  for (int frame = 0; frame < 600 && !ButtonAt("WinScreen/Continue").Interactable(); ++frame) {
    Step();
  }
  ButtonAt("WinScreen/Continue").Click();
  EXPECT_EQ(Progress().PrefabIndex(), 0);
  EXPECT_EQ(Progress().LevelNumber(), 8);
  EXPECT_EQ(LevelName(), "Flat");
}

TEST_F(FinishFlowTest, ALossAndItsRestartGiveTheAttemptsGemsBack) {
  UseStoreFile();
  StoreProgress(2, 50, 0);
  OpenFinishLine();
  Step(5);
  ButtonAt("StartScreen/Play").Click();
  Carry(3, 3);
  // Gems reach the stored balance as they are picked up, 50 + 3, so a lost attempt has something
  // to give back.
  EXPECT_EQ(Progress().GemsCount(), 53);
  Game().Lose();
  EXPECT_TRUE(Hud().LoseScreenEnabled());
  StepSeconds(1.0f);

  ButtonAt("LoseScreen/Restart").Click();
  EXPECT_FALSE(Hud().LoseScreenEnabled());
  EXPECT_TRUE(Hud().StartScreenEnabled());
  // 53 less the 3 of this attempt; the 50 from before it stay.
  EXPECT_EQ(Progress().GemsCount(), 50);
  EXPECT_EQ(Progress().LevelNumber(), 2);
  EXPECT_EQ(Progress().PrefabIndex(), 0);
  EXPECT_EQ(Hud().GemsCollected(), 0);
  EXPECT_EQ(Hud().ClothCollected(), 0);
  EXPECT_FALSE(Zone().Finished());  // a fresh copy of the level

  // Opens the file again to show that the balance given back was stored, not just changed in
  // memory.
  Reopen({"finish_line"});
  EXPECT_EQ(TextAt("LevelBadge/Number"), "2");
  EXPECT_EQ(TextAt("Gems/Count"), "50");
}

TEST_F(FinishFlowTest, TheRestartButtonAbandonsAnAttemptInPlay) {
  StoreProgress(1, 5, 0);
  OpenFinishLine({"flat"});
  StartLevel();
  // The balance is now 7. The restart takes these 2 back to reach 5, though the attempt was never
  // lost.
  Hud().ChangeGemBalance(2);
  StepSeconds(1.0f);  // the button has slid in
  ButtonAt("Restart").Click();
  EXPECT_FALSE(GameController::CanPlay);
  EXPECT_TRUE(Hud().StartScreenEnabled());
  EXPECT_EQ(Progress().GemsCount(), 5);
  EXPECT_EQ(Progress().LevelNumber(), 1);
}

}  // namespace
}  // namespace game::test
