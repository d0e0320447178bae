// The headless run boots into the game even when the settings asset is absent or broken, and
// says so with a non-zero status when the game never reaches its first scene.

#include "app/headless.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/command_line.h"
#include "app/level_check.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "framework/initializer.h"
#include "framework/plinth_settings.h"
#include "game/flow/level_controller.h"
#include "tests/support/temp_folder.h"

namespace washer {
namespace {

struct Case {
  const char* content;  // a folder of tests/app/fixtures
  int status;
  const char* error;  // an error line expected in the log, or ""
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.content;
}

void ResetProcess() {
  Plinth::Initializer::ResetForTests();
  Plinth::PlinthSettings::SetInstance(nullptr);
  engine::Resources::ClearCache();
  engine::Templates::ClearCache();
  engine::SetPrefsStore(nullptr);
}

class HeadlessBootTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ResetProcess(); }
  void TearDown() override { ResetProcess(); }
  engine::LogCapture _log;
};

TEST_P(HeadlessBootTest, ReachesGameOrExitsWithAnError) {
  engine::SetAssetDirectory(std::string(WASHER_TEST_DIR "/fixtures/") + GetParam().content);
  // The settings are read here once, as boot will find them; the probe stays on this machine.
  Plinth::PlinthSettings::Instance()->reachability.probeHost = "localhost";
  Options options;
  options.headless = true;
  options.frames = 10;
  EXPECT_EQ(RunHeadless(options), GetParam().status);
  if (*GetParam().error) {
    EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Error, GetParam().error));
  }
  const bool reached = _log.Contains(engine::LogLevel::Info, "washer: frame 3: scene Game opened");
  EXPECT_EQ(reached, GetParam().status == 0);
  if (GetParam().status != 0) {
    EXPECT_TRUE(_log.Contains(engine::LogLevel::Error,
                              "washer: the game never reached its first scene in 10 frames"));
  }
}

const Case kCases[] = {
    {"no_settings", 0, ""},
    {"broken_settings", 0,
     "broken_settings/Resources/PlinthSettings.json: /reachability/probePort: the number 1e999 is "
     "beyond the range of a double"},
    {"broken_game", 1, "broken_game/scenes/Game.json: /children/0/scale: the number 6E7280"},
};

INSTANTIATE_TEST_SUITE_P(Content, HeadlessBootTest, ::testing::ValuesIn(kCases),
                         [](const auto& instance) { return std::string(instance.param.content); });

// --level: the attempt on that file starts by itself and the run says how it ended.
TEST(HeadlessLevelTest, ALevelFileIsPlayedAndItsOutcomeReported) {
  ResetProcess();
  engine::test::TempFolder data;
  const std::filesystem::path before = engine::DataDirectory();
  engine::SetDataDirectory(data.Path());
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  Plinth::PlinthSettings::Instance()->reachability.probeHost = "localhost";
  Options options;
  options.headless = true;
  options.frames = 600;
  options.level = std::string(WASHER_ASSET_DIR) + "/levels/level_01.json";
  auto level = LoadLevelFile(options.level);
  ASSERT_TRUE(level.ok()) << (level.ok() ? "" : level.error());
  game::LevelController::UseLevelList({engine::TemplateRef(options.level, level.value())});
  engine::LogCapture log;
  EXPECT_EQ(RunHeadless(options), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Start level: 1"));
  EXPECT_TRUE(
      log.ContainsSubstring(engine::LogLevel::Info, "washer: level " + options.level + ": "));
  game::LevelController::UseLevelList({});
  engine::SetDataDirectory(before);
  ResetProcess();
}

// A level holding the Game scene is refused when it loads; played all the same (loaded without
// the level rules), the copies' nesting guard stops it: an error naming the chain, no crash.
TEST(HeadlessLevelTest, ALevelThatHoldsTheGameSceneEndsInAnErrorNotACrash) {
  ResetProcess();
  engine::test::TempFolder data;
  const std::filesystem::path before = engine::DataDirectory();
  engine::SetDataDirectory(data.Path());
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  Plinth::PlinthSettings::Instance()->reachability.probeHost = "localhost";
  const std::string path = WASHER_TEST_DIR "/fixtures/refused_levels/cyclic.json";
  auto refused = LoadLevelFile(path);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("cyclic level nesting"), std::string::npos) << refused.error();

  engine::Templates::SetRule({});
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto level = engine::Template::Parse(text, path);
  ASSERT_TRUE(level.ok()) << level.error();
  game::LevelController::UseLevelList({engine::TemplateRef(path, level.value())});
  Options options;
  options.headless = true;
  options.frames = 10;
  options.level = path;
  engine::LogCapture log;
  RunHeadless(options);
  EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Error,
                                    "\"Tiny\" is not instantiated: copies nested 16 deep"));
  game::LevelController::UseLevelList({});
  InstallLevelRules();
  engine::SetDataDirectory(before);
  ResetProcess();
}

}  // namespace
}  // namespace washer
