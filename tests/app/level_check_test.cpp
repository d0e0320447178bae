// The level checker: a table of small broken levels, each problem found at its pointer, and a
// clean level with none.

#include "app/level_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/template.h"

namespace washer {
namespace {

#define CHECK_LEVEL WASHER_TEST_DIR "/fixtures/check_level/"

struct Case {
  std::string file;
  std::string pointer;  // where the problem must be reported
  std::string message;  // a part of its message
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file;
}

const Case kCases[] = {
    {"malformed.json", "", "JSON"},
    {"field_error.json", "/components/0/fields/maxClothes", "integer"},
    {"no_settings.json", "/components", "no LevelSettings"},
    {"no_kill_zone.json", "/components/0/fields/KillZone", "no kill zone"},
    {"no_end.json", "/components/0/fields/EndPos", "no end marker"},
    {"end_behind_start.json", "/components/0/fields/EndPos", "not to the right"},
    {"no_clothes.json", "/components/0/fields/clothes", "no clothes parent"},
    {"max_clothes_wrong.json", "/components/0/fields/maxClothes", "6 clothes are placed"},
    {"thresholds_descending.json", "/components/0/fields/multiplierPercentages/2", "does not rise"},
    {"three_thresholds.json", "/components/0/fields/multiplierPercentages", "3 multiplier"},
    {"no_finish.json", "/components/0/fields/_victoryZone", "no finish area"},
    {"empty_palette.json", "/children/3/components/VictoryZone/_colors", "palette"},
    {"curve_two_points.json", "/children/3/components/VictoryZone/curvePointsTransforms", ""},
    {"three_bands.json", "/children/3/components/MultipliersController/multipliersRenderers",
     "3 multiplier bands"},
    {"band_off_rule.json", "/children/3", "band x2 is 0.7 high"},
};

class LevelCheck : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::Templates::ClearCache();
  }
};

TEST_P(LevelCheck, FindsTheProblemAtItsPointer) {
  const Case& c = GetParam();
  std::vector<LevelProblem> problems = CheckLevel(CHECK_LEVEL + c.file, 0.0f);
  std::string all;
  bool found = false;
  for (const LevelProblem& problem : problems) {
    all += problem.pointer + ": " + problem.message + "\n";
    found |= problem.pointer == c.pointer && problem.message.find(c.message) != std::string::npos;
  }
  EXPECT_TRUE(found) << "wanted " << c.pointer << ": ..." << c.message << "...; got\n" << all;
}

INSTANTIATE_TEST_SUITE_P(BrokenLevels, LevelCheck, ::testing::ValuesIn(kCases));

TEST(LevelCheckClean, AWellMadeLevelHasNoProblemsAndTheStatusSaysSo) {
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  std::vector<LevelProblem> problems = CheckLevel(CHECK_LEVEL "clean.json", 0.0f);
  for (const LevelProblem& problem : problems)
    ADD_FAILURE() << problem.pointer << ": " << problem.message;
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "clean.json"), 0);
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "three_bands.json"), kLevelProblemsExitStatus);
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "no_such_level.json"), kLevelProblemsExitStatus);
}

TEST(LevelCheckClean, TheMachineStartIsReadFromTheGameScene) {
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  EXPECT_FLOAT_EQ(MachineStartX(), 0.0f);
  engine::SetAssetDirectory(WASHER_TEST_DIR "/fixtures/no_such_folder");
  EXPECT_FLOAT_EQ(MachineStartX(), 0.0f);
}

}  // namespace
}  // namespace washer
