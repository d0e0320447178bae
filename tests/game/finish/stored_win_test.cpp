// What a finish stores: the level number, the reward and the next level, together, bounded,
// and still there when the program ends on the win screen.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "finish_test_support.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/stored_progress.h"
#include "game/ui/ui_controller.h"
#include "tests/support/killable_prefs_store.h"

namespace Plinth {
// Failures name the three values.
inline void PrintTo(const DataContainer::Progress& p, std::ostream* out) {
  *out << "level " << p.levelNumber << ", gems " << p.gemsCount << ", index " << p.prefabIndex;
}
}  // namespace Plinth

namespace game::test {
namespace {

using Saved = Plinth::DataContainer::Progress;

constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

std::string Describe(const Saved& p) {
  return ::testing::PrintToString(p);
}

class StoredWinTest : public FinishTest {
 protected:
  [[nodiscard]] std::string LevelName() const {
    return Game().LevelController()->CurrentLevelNode()->Name();
  }
  [[nodiscard]] Saved Stored() const { return Progress().ReadProgress(); }
};

TEST_F(StoredWinTest, AKillAtAnyWriteOfTheFinishKeepsTheWholeWinOrNoneOfIt) {
  // Level 4 on the first of two templates, 10 gems; 6 of 24 clothes and 2 gems carried: x2,
  // so the finish pays 12 for the clothes and 2 more for the gems.
  const Saved before{4, 12, 0};
  const Saved won{5, 26, 1};
  for (int kill = 0; kill <= 3; ++kill) {
    SCOPED_TRACE("killed after " + std::to_string(kill) + " writes of the finish");
    NewWorld();
    auto owned = std::make_unique<engine::test::KillablePrefsStore>();
    engine::test::KillablePrefsStore& store = *owned;
    engine::SetPrefsStore(std::move(owned));
    StoreProgress(4, 10, 0);
    OpenFinishLine({"finish_line", "flat"});
    Carry(6, 2);
    ASSERT_EQ(Stored(), before);
    store.KillAfter(kill);
    ReachFinish();
    const Saved stored = Stored();
    EXPECT_TRUE(stored == before || stored == won) << Describe(stored);
    if (kill > 0) {
      EXPECT_EQ(stored, won);
    }
  }
}

TEST_F(StoredWinTest, AGameClosedOnTheWinScreenOpensOnTheNextLevel) {
  StoreProgress(1, 0, 0);
  OpenFinishLine({"finish_line", "flat", "wardrobe"});
  ReachFinish();
  EXPECT_EQ(Stored(), (Saved{2, 0, 1}));
  RunToWin();

  NewWorld(/*keepStore=*/true);  // closed on the win screen, opened again
  OpenFinishLine({"finish_line", "flat", "wardrobe"});
  EXPECT_EQ(LevelName(), "Flat");
  EXPECT_EQ(Stored(), (Saved{2, 0, 1}));
}

TEST_F(StoredWinTest, ContinueBuildsTheLevelTheWinStoredWithoutMovingOnAgain) {
  StoreProgress(1, 0, 0);
  OpenFinishLine({"finish_line", "flat", "wardrobe"});
  ReachFinish();
  RunToWin();
  Game().Restart();  // the win screen's continue
  EXPECT_EQ(LevelName(), "Flat");
  EXPECT_EQ(Stored(), (Saved{2, 0, 1}));
}

TEST_F(StoredWinTest, TheLevelNumberAndTheBalanceStopAtTheLargestCount) {
  struct Case {
    Saved stored;
    int clothes, gems;
    Saved afterTwoWins;
  };
  const Case cases[] = {
      // Near the top: one below the largest balance, the largest level number.
      {{kLargest, 2147483600, 0}, 12, 5, {kLargest, kLargest, 0}},
      // Just below: the first win still counts, the second stops.
      {{kLargest - 1, kLargest - 60, 0}, 12, 5, {kLargest, kLargest, 0}},
      // A balance stored below zero is raised, never stored lower than 0.
      {{3, -1000, 0}, 12, 0, {5, 36, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.stored));
    NewWorld();
    StoreProgress(c.stored.levelNumber, c.stored.gemsCount, c.stored.prefabIndex);
    OpenFinishLine();
    for (int win = 0; win < 2; ++win) {
      if (win > 0) {
        Game().Restart();
        Step(5);
      }
      Carry(c.clothes, c.gems);
      ReachFinish();
      EXPECT_GE(Stored().gemsCount, 0) << Describe(Stored());
      EXPECT_GE(Stored().levelNumber, c.stored.levelNumber) << Describe(Stored());
      RunToWin();
    }
    EXPECT_EQ(Stored(), c.afterTwoWins);
  }
}

TEST_F(StoredWinTest, AtTheLargestBalanceAPickUpIsKeptAndALossGivesBackOnlyWhatItAdded) {
  StoreProgress(1, kLargest - 1, 0);
  OpenFinishLine();
  StartLevel();
  for (int i = 0; i < 3; ++i) Hud().ChangeGemBalance(1);
  EXPECT_EQ(Stored().gemsCount, kLargest);
  EXPECT_EQ(Hud().GemsCollected(), 1);
  Game().Lose();
  Game().Restart();
  EXPECT_EQ(Stored().gemsCount, kLargest - 1);
  EXPECT_EQ(Hud().GemsCollected(), 0);
  EXPECT_FALSE(_log.Contains(engine::LogLevel::Error, "Gems count cannot be negative!"));
}

}  // namespace
}  // namespace game::test
