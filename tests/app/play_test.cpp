// The bot plays the delivered level list and wins every level; what it played is written as a
// session that a replay brings to the same attempts and the same last machine position, bit
// for bit; a session that has been tampered with does not come out as recorded.

#include "app/play.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/player_models.h"
#include "app/session_record.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "framework/initializer.h"
#include "framework/plinth_settings.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "tests/support/temp_folder.h"

namespace washer {
namespace {

void ResetProcess() {
  Plinth::Initializer::ResetForTests();
  Plinth::PlinthSettings::SetInstance(nullptr);
  engine::Resources::ClearCache();
  engine::Templates::ClearCache();
  game::LevelController::UseLevelList({});
  game::GameController::CanPlay = false;
  engine::SetPrefsStore(std::make_unique<engine::MemoryPrefsStore>());
}

// The level list the Game scene plays.
std::set<std::string> DeliveredLevels() {
  std::ifstream file(WASHER_ASSET_DIR "/scenes/Game.json");
  const nlohmann::json scene = nlohmann::json::parse(file);
  std::set<std::string> levels;
  std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& json) {
    if (json.is_object()) {
      for (const auto& [key, value] : json.items()) {
        if (key == "levelPrefabs") {
          for (const auto& name : value) levels.insert(name.get<std::string>());
        } else {
          find(value);
        }
      }
    } else if (json.is_array()) {
      for (const auto& item : json) find(item);
    }
  };
  find(scene);
  return levels;
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcess();
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::SetDataDirectory(_data.Path());
    engine::Random::Seed(7);
  }
  void TearDown() override { ResetProcess(); }

  // Plays `attempts` attempts with the player and returns the session it wrote.
  SessionRecord Autoplay(int attempts, const std::string& player = "perfect", unsigned seed = 7) {
    Options options;
    options.headless = true;
    options.autoplay = attempts;
    options.player = player;
    options.seed = seed;
    options.record = (_data.Path() / "session.json").string();
    EXPECT_EQ(RunAutoplay(options), 0);
    auto session = ReadSession(options.record);
    EXPECT_TRUE(session) << session.error();
    return session ? session.value() : SessionRecord{};
  }

  int Replay(const SessionRecord& session) {
    const std::string path = (_data.Path() / "replayed.json").string();
    EXPECT_TRUE(WriteSession(session, path));
    ResetProcess();
    Options options;
    options.headless = true;
    options.replay = path;
    return RunReplay(options);
  }

  engine::test::TempFolder _data;
};

TEST_F(PlayTest, TheBotWinsEveryLevelOfTheListAndItsSessionReplaysTheSame) {
  const std::set<std::string> levels = DeliveredLevels();
  ASSERT_FALSE(levels.empty());
  // Twice through the list, with room for a few losses.
  const SessionRecord session = Autoplay(static_cast<int>(levels.size()) * 2 + 2);
  std::set<std::string> won;
  for (const AttemptResult& attempt : session.attempts) {
    if (attempt.outcome == "won") won.insert(attempt.levelFile);
  }
  EXPECT_EQ(won, levels);
  ASSERT_TRUE(session.hasMachine);
  EXPECT_FALSE(session.input.empty());

  EXPECT_EQ(Replay(session), 0);
}

// What a run came to, attempt by attempt, and the frames of its input.
std::vector<std::string> RunOf(const SessionRecord& session) {
  std::vector<std::string> run;
  for (const AttemptResult& attempt : session.attempts) run.push_back(Describe(attempt));
  for (const auto& entry : session.input) run.push_back(std::to_string(entry.frame));
  return run;
}

// Every model plays the same for a seed, run after run; the bot's run changes with the seed.
TEST_F(PlayTest, APlayersRunIsTheSameForASeedAndTheBotsChangesWithIt) {
  for (const std::string& model : PlayerModelNames()) {
    SCOPED_TRACE(model);
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
      ResetProcess();
      engine::Random::Seed(5);
      runs.push_back(RunOf(Autoplay(2, model, 5)));
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GT(runs[0].size(), 2u);
  }
  ResetProcess();
  engine::Random::Seed(6);
  const std::vector<std::string> otherSeed = RunOf(Autoplay(2, "perfect", 6));
  ResetProcess();
  engine::Random::Seed(5);
  EXPECT_NE(RunOf(Autoplay(2, "perfect", 5)), otherSeed);
}

TEST_F(PlayTest, ASessionThatWasChangedDoesNotComeOutAsRecorded) {
  SessionRecord session = Autoplay(1);
  ASSERT_EQ(session.attempts.size(), 1u);
  SessionRecord otherOutcome = session;
  otherOutcome.attempts[0].clothes += 1;
  EXPECT_EQ(Replay(otherOutcome), 1);

  SessionRecord otherPosition = session;
  otherPosition.machine.x = std::nextafter(otherPosition.machine.x, 1e9f);
  EXPECT_EQ(Replay(otherPosition), 1);
}

// A replay is compared with what the session says it came to; a session that does not say
// (no machine position, no attempts) cannot be compared, so it does not match.
TEST_F(PlayTest, ASessionThatSaysNothingToCompareWithDoesNotMatch) {
  SessionRecord session = Autoplay(1);
  ASSERT_TRUE(session.hasMachine);
  engine::LogCapture log;
  SessionRecord noMachine = session;
  noMachine.hasMachine = false;
  EXPECT_EQ(Replay(noMachine), 1);
  EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Error,
                                    "does not say what the run came to (no \"machine\")"));

  const std::string path = (_data.Path() / "no_attempts.json").string();
  ASSERT_TRUE(WriteSession(session, path));
  nlohmann::json json = nlohmann::json::parse(std::ifstream(path));
  json.erase("attempts");
  std::ofstream(path) << json.dump();
  ASSERT_TRUE(ReadSession(path));
  EXPECT_FALSE(ReadSession(path).value().hasAttempts);
  ResetProcess();
  Options options;
  options.headless = true;
  options.replay = path;
  EXPECT_EQ(RunReplay(options), 1);
  EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Error,
                                    "does not say what the run came to (no \"attempts\")"));

  EXPECT_EQ(Replay(session), 0) << "the session as recorded still matches";
}

}  // namespace
}  // namespace washer
