// The level list: which template is played, how it advances, and the reward rule.
#include "game/flow/level_controller.h"

#include <cmath>
#include <limits>

#include "engine/core/node.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_settings.h"
#include "game/flow/stored_progress.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

class LevelControllerTest : public GameTest {
 protected:
  // The name of the level's root node, which tells the fixtures apart: "flat" is expected to show
  // as "Flat".
  std::string LevelName() const {
    return Game().LevelController()->CurrentSettings()->GetNode().Name();
  }
  // Moves to the next level without driving to the finish. The next index is worked out and stored
  // while the won level is still the current one; Restart comes last and builds the level that
  // follows.
  void WinAndContinue() {
    StoreWin(0, Game().LevelController()->NextLevelIndex());  // what the finish stores
    Hud().EnableWinScreen(true);                              // what the finish's Win leaves up
    Game().Restart();
  }
};

// Starts on index 2 of three, the last: the first win wraps to 0 and the second goes on to 1. The
// progress is stored before the game opens, so the opening already shows the stored level.
TEST_F(LevelControllerTest, AWinAfterTheLastTemplateGoesBackToTheFirst) {
  StoreProgress(7, 0, 2);
  OpenGame({"flat", "wardrobe", "gems"});
  EXPECT_EQ(LevelName(), "Gems");
  WinAndContinue();
  EXPECT_EQ(Progress().PrefabIndex(), 0);
  EXPECT_EQ(LevelName(), "Flat");
  WinAndContinue();
  EXPECT_EQ(Progress().PrefabIndex(), 1);
  EXPECT_EQ(LevelName(), "Wardrobe");
}

TEST_F(LevelControllerTest, WithOneTemplateTheIndexStaysZero) {
  OpenGame({"flat"});
  WinAndContinue();
  EXPECT_EQ(Progress().PrefabIndex(), 0);
  EXPECT_EQ(LevelName(), "Flat");
}

TEST_F(LevelControllerTest, ALossOrARestartDuringPlayKeepsTheIndexAndRebuildsTheLevel) {
  StoreProgress(1, 0, 1);
  OpenGame({"flat", "wardrobe"});
  // A Ref rather than a plain pointer, because it turns false once its node is destroyed, which
  // the last check relies on.
  engine::Ref<engine::Node> first = Game().LevelController()->CurrentLevelNode();
  StartLevel();
  Game().Lose();
  Game().Restart();
  EXPECT_EQ(Progress().PrefabIndex(), 1);
  EXPECT_EQ(LevelName(), "Wardrobe");
  EXPECT_NE(Game().LevelController()->CurrentLevelNode(), first.Get());
  StartLevel();
  Game().Restart();
  EXPECT_EQ(Progress().PrefabIndex(), 1);
  // The old level is checked after a frame has run, not straight after Restart.
  Step();
  EXPECT_FALSE(first);
}

TEST_F(LevelControllerTest, AStoredIndexOutsideTheListPlaysTheFirstLevelAndSaysSo) {
  // Just past the end of a list of three, well past it, and below zero.
  for (int32_t stored : {3, 7, -1}) {
    NewWorld();
    StoreProgress(1, 0, stored);
    OpenGame({"flat", "wardrobe", "gems"});
    EXPECT_EQ(LevelName(), "Flat") << stored;
    EXPECT_TRUE(_log.ContainsSubstring(
        engine::LogLevel::Warning,
        "Stored level index " + std::to_string(stored) + " is outside the level list of 3"))
        << stored;
    EXPECT_EQ(Progress().PrefabIndex(), stored);  // nothing stored changes by reading it
    WinAndContinue();
    EXPECT_EQ(LevelName(), "Wardrobe") << stored;  // the level just won was the first
  }
}

TEST_F(LevelControllerTest, TheLevelLogsHowManyClothesItHas) {
  OpenGame({"wardrobe"});
  // The whole log line has to be "5", the number of clothes in the wardrobe fixture.
  EXPECT_TRUE(_log.Contains(engine::LogLevel::Info, "5"));
}

TEST_F(LevelControllerTest, TheKillZoneFollowsTheLevelShown) {
  OpenGame({"flat", "wardrobe"});
  engine::Node* first = Game().KillZone();
  ASSERT_NE(first, nullptr);
  WinAndContinue();
  EXPECT_NE(Game().KillZone(), first);
  EXPECT_EQ(Game().KillZone(), Game().LevelController()->CurrentSettings()->KillZone.Get());
}

// One row: clothes brought in out of maxClothes, the multiplier expected for that share, and the
// reward, which is clothes times multiplier.
struct GemsCase {
  int32_t maxClothes;
  int32_t clothes;
  int32_t multiplier;
  int32_t reward;
};

class CalculateGemsTest : public GameTest, public ::testing::WithParamInterface<GemsCase> {};

TEST_P(CalculateGemsTest, GivesTheBandOfTheShareBroughtIn) {
  OpenGame({"flat"});
  LevelSettings& settings = *Game().LevelController()->CurrentSettings();
  SetFields(settings, "{\"maxClothes\": " + std::to_string(GetParam().maxClothes) +
                          ", \"multiplierPercentages\": [0.2, 0.4, 0.6, 0.8]}");
  // A value no band gives, so a multiplier left unwritten would fail the check.
  int32_t multiplier = -1;
  EXPECT_EQ(settings.CalculateGems(GetParam().clothes, multiplier), GetParam().reward);
  EXPECT_EQ(multiplier, GetParam().multiplier);
}

// A share equal to a threshold counts as reached: 2 of 10 is 0.2 and already gives 2, so 4 gems. 7
// of 10 passes 0.6 but not 0.8, so 4 and 28 gems. Bringing more than maxClothes stays at 5, and a
// maxClothes of 0 gives 5 whatever is brought.
INSTANTIATE_TEST_SUITE_P(Table, CalculateGemsTest,
                         ::testing::Values(GemsCase{10, 1, 1, 1}, GemsCase{10, 2, 2, 4},
                                           GemsCase{10, 4, 3, 12}, GemsCase{10, 6, 4, 24},
                                           GemsCase{10, 7, 4, 28}, GemsCase{10, 8, 5, 40},
                                           GemsCase{10, 12, 5, 60}, GemsCase{10, 0, 1, 0},
                                           GemsCase{0, 3, 5, 15}, GemsCase{0, 0, 5, 0}));

// With the single threshold 0.5, a share of 0.2 stops below it and gives 1. A share of 0.6 passes
// it and finds no second one to compare with, so the multiplier goes from 1 straight to 5, and 6
// clothes give 30.
TEST_F(LevelControllerTest, OnlyTheThresholdsReachedAreRead) {
  OpenGame({"flat"});
  LevelSettings& settings = *Game().LevelController()->CurrentSettings();
  SetFields(settings, R"({"maxClothes": 10, "multiplierPercentages": [0.5]})");
  int32_t multiplier = 0;
  EXPECT_EQ(settings.CalculateGems(2, multiplier), 2);
  EXPECT_EQ(multiplier, 1);
  EXPECT_EQ(settings.CalculateGems(6, multiplier), 30);  // past the last one given: the top
  EXPECT_EQ(multiplier, 5);
}

}  // namespace
}  // namespace game::test
