// Progression events from attempts played in the game's own scene: what the outbox holds after
// a level is started and lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdk/analytics.h"
#include "engine/sdk/outbox.h"
#include "game/flow/game_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// Here the events come from real play: stored progress picks the level, the game's scene is opened
// and an attempt is started and lost. Outbox then shows what was written to the data folder, and
// Lines picks matching messages from the log.
class ProgressionEventsTest : public GameTest {
 protected:
  // The outbox as "kind id-or-status levels" lines.
  [[nodiscard]] std::vector<std::string> Outbox() const {
    std::vector<std::string> lines;
    for (const auto& record :
         engine::Outbox::Read(_dataFolder / "analytics_outbox.jsonl").records) {
      // Records of any other kind are left out, so the comparison covers custom and progression
      // events only.
      if (record["kind"] == "custom") {
        lines.push_back("custom " + record["id"].get<std::string>());
      } else if (record["kind"] == "progression") {
        std::string line = "progression " + record["status"].get<std::string>();
        for (const auto& level : record["levels"]) line += " " + level.get<std::string>();
        lines.push_back(line);
      }
    }
    return lines;
  }

  [[nodiscard]] std::vector<std::string> Lines(const std::vector<std::string>& starts) const {
    std::vector<std::string> found;
    for (const engine::LogLine& line : _log.Lines()) {
      for (const std::string& start : starts) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Messages keep their order in the log whichever prefix they match.
        if (line.message.rfind(start, 0) == 0) found.push_back(line.message);
      }
    }
    return found;
  }
};

TEST_F(ProgressionEventsTest, StartingAndLosingLevelSevenSendsBothForLevelSeven) {
  // Progress is stored before the game opens, so that the attempt begins on level 7 and not on the
  // first level.
  StoreProgress(7, 0, 0);
  OpenGame({"flat"});
  StartLevel();
  Game().Lose();
  EXPECT_EQ(Lines({"***AnalyticsManager"}),
            (std::vector<std::string>{
                "***AnalyticsManager: Send event - \"GameStart\"",
                "***AnalyticsManager: Send event - \"LevelStart:level_7\"",
                "***AnalyticsManager: Send event - \"LevelFail:level_7\"",
            }));
  EXPECT_EQ(Lines({"Start level", "Lose on level"}),
            (std::vector<std::string>{"Start level: 7", "Lose on level: 7"}));
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"custom game_start", "progression start level_7",
                                                "progression fail level_7"}));
}

}  // namespace
}  // namespace game::test
