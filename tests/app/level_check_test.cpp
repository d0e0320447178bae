// The level checker: a table of small broken levels, each problem found at its pointer, and a
// clean level with none.

#include "app/level_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/core/paths.h"
#include "engine/scene/template.h"
#include "tests/support/temp_folder.h"

namespace washer {
namespace {

// Two tables of fixture files drive the checker, one for problems it must find in a level and one
// for files that must be refused outright. Each row goes through CheckLevel with the machine start
// read from the Game scene, and the result is compared by JSON pointer and message text. The asset
// directory, template cache and level rules are process-wide state, so the tests set what they
// need before loading. The closing tests cover the exit statuses, the vacuum's reach and the
// reading of the start itself.
#define CHECK_LEVEL WASHER_TEST_DIR "/fixtures/check_level/"

struct Case {
  // Relative to CHECK_LEVEL in kCases and to REFUSED in kRefused.
  std::string file;
  std::string pointer;  // where the problem must be reported
  std::string message;  // a part of its message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case is shown as raw bytes instead of its file name.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file;
}

// The pointers address nodes and components by index, so inserting a child or component ahead of
// the faulty one in a fixture breaks its row: /children/3 is the fourth child of the root.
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
    {"prop_at_start.json", "/children/4/children/0", "Books (x 3, y 0) is in the vacuum's reach"},
};

// TEST_F uses this fixture as well as TEST_P. GetParam() has no value in a TEST_F body and must
// not be called there, nor from SetUp.
class LevelCheck : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    // The cache outlives a single test, so a template loaded by an earlier one could otherwise be
    // served here.
    engine::Templates::ClearCache();
  }
};

// Sets the asset directory itself because the plain TEST cases have no SetUp to do it. As an
// argument of CheckLevel it is evaluated before the check starts, so the check runs with that
// directory too.
MachineStart GameStart() {
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  return ReadMachineStart();
}

TEST_P(LevelCheck, FindsTheProblemAtItsPointer) {
  const Case& c = GetParam();
  std::vector<LevelProblem> problems = CheckLevel(CHECK_LEVEL + c.file, GameStart());
  std::string all;
  bool found = false;
  for (const LevelProblem& problem : problems) {
    all += problem.pointer + ": " + problem.message + "\n";
    // Pointer and message must match in the same problem. Other problems in the file are
    // tolerated, and the loop goes on after a match so that a failure can list everything
    // reported.
    found |= problem.pointer == c.pointer && problem.message.find(c.message) != std::string::npos;
  }
  EXPECT_TRUE(found) << "wanted " << c.pointer << ": ..." << c.message << "...; got\n" << all;
}

INSTANTIATE_TEST_SUITE_P(BrokenLevels, LevelCheck, ::testing::ValuesIn(kCases));

// A string literal rather than a variable, so it can be joined to a neighbouring literal, as in
// "--level: " REFUSED.
#define REFUSED WASHER_TEST_DIR "/fixtures/refused_levels/"

// Levels that do not load at all: the checker reports the one reason, at its pointer, with the
// status --level refuses them with; --level gives the same reason.
const Case kRefused[] = {
    {"cyclic.json", "/children/4", "cyclic level nesting: node \"LevelController\" holds"},
    {"huge_scale.json", "/children/4/scale/0", "1e+20 is out of range: a scale is at most 10000"},
    {"far_collider.json", "/children/4/components/0/fields/size",
     "the BoxCollider2D of node \"Wall\" reaches from (-0.5, -150000) to (0.5, 150000): out of "
     "range"},
    {"far_ground.json", "/children/4", "the BoxCollider2D of node \"Far\" reaches from"},
    {"too_many_nodes.json", "/", "nodes; the level budget is 1000 nodes"},
    {"too_many_bodies.json", "/", "physics bodies; the level budget is 200 bodies"},
    {"escaping.json", "/children/4/template",
     "template \"../levels/level_01\": not an asset name: a \"..\" part leaves the asset folder"},
};

// GoogleTest binds parameters to a fixture class, so a class of its own keeps the kRefused rows
// out of the LevelCheck tests while inheriting their SetUp.
class RefusedLevel : public LevelCheck {};

TEST_P(RefusedLevel, IsReportedAloneAsUnusableAndRefusedByLevelToo) {
  const Case& c = GetParam();
  std::vector<LevelProblem> problems = CheckLevel(REFUSED + c.file, GameStart());
  // Fatal on a mismatch, since the lines below index problems[0].
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].pointer, c.pointer);
  EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  EXPECT_TRUE(problems[0].unusable);
  EXPECT_EQ(RunLevelCheck(REFUSED + c.file), kUnusableLevelExitStatus);

  // Makes LoadLevelFile start from the files again instead of from templates the check has just
  // loaded.
  engine::Templates::ClearCache();
  auto level = LoadLevelFile(REFUSED + c.file);
  ASSERT_FALSE(level.ok());
  // The two routes must agree word for word: prefix, path, pointer, then the checker's own
  // message, for example "--level: <path>: /children/4: cyclic level nesting...".
  EXPECT_EQ(level.error(),
            "--level: " REFUSED + c.file + ": " + c.pointer + ": " + problems[0].message);
}

INSTANTIATE_TEST_SUITE_P(Levels, RefusedLevel, ::testing::ValuesIn(kRefused));

// The same rules hold for the levels of the list: a level that breaks one does not load by name
// either, so the scene naming it does not load.
TEST_F(LevelCheck, ALevelOfTheListThatBreaksARuleDoesNotLoad) {
  engine::test::TempFolder assets;
  std::filesystem::create_directories(assets.Path() / "levels");
  std::string crowd;
  // kMaxLevelNodes empty children plus the root make one node too many: 1000 + 1 = 1001, the count
  // expected in the error below.
  for (size_t i = 0; i < kMaxLevelNodes; ++i) crowd += std::string(i ? "," : "") + "{}";
  {
    // The inner scope closes the stream, which flushes the file before it is loaded.
    std::ofstream level(assets.Path() / "levels" / "crowded.json");
    level << R"({"components": [{"type": "LevelSettings"}], "children": [)" << crowd << "]}";
  }
  engine::SetAssetDirectory(assets.Path());
  engine::Templates::ClearCache();
  // Templates::Load applies whatever rules are installed at that moment, so they go in before the
  // load.
  InstallLevelRules();
  auto loaded = engine::Templates::Load("levels/crowded");
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(loaded.error().ends_with(
      "crowded.json: /: the level holds 1001 nodes; the level budget is 1000 nodes"))
      << loaded.error();
  // Parsing the scene resolves the names in levelPrefabs, so the level's failure surfaces here,
  // prefixed with the pointer to the list entry that named it.
  auto scene = engine::Template::Parse(
      R"({"children": [{"components": [{"type": "LevelController",
          "fields": {"levelPrefabs": ["levels/crowded"]}}]}]})",
      "Game.json");
  ASSERT_FALSE(scene.ok());
  EXPECT_TRUE(
      scene.error().starts_with("Game.json: /children/0/components/0/fields/levelPrefabs/"
                                "0: template \"levels/crowded\": "))
      << scene.error();
  // Later tests must not go on looking for assets in the temporary folder.
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
}

TEST(LevelCheckClean, AWellMadeLevelHasNoProblemsAndTheStatusSaysSo) {
  std::vector<LevelProblem> problems = CheckLevel(CHECK_LEVEL "clean.json", GameStart());
  // One failure per problem, so a run that goes wrong names them all.
  for (const LevelProblem& problem : problems)
    ADD_FAILURE() << problem.pointer << ": " << problem.message;
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "clean.json"), 0);
  // A level that loads but has problems gets a different status from one that cannot be used.
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "three_bands.json"), kLevelProblemsExitStatus);
  // A file that is no usable level is refused with the status --level gives it.
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "no_such_level.json"), kUnusableLevelExitStatus);
  // These three files are also rows of kCases: the checker can point at what is wrong, yet the
  // status is the one for an unusable level, not kLevelProblemsExitStatus.
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "malformed.json"), kUnusableLevelExitStatus);
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "field_error.json"), kUnusableLevelExitStatus);
  EXPECT_EQ(RunLevelCheck(CHECK_LEVEL "no_settings.json"), kUnusableLevelExitStatus);
}

// Only the prop the start's vacuum reaches is reported: the cat beside it stands just out of reach.
TEST(LevelCheckClean, APropOutOfTheStartsReachIsNoProblem) {
  std::vector<LevelProblem> problems = CheckLevel(CHECK_LEVEL "prop_at_start.json", GameStart());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].pointer, "/children/4/children/0");
  MachineStart noVacuum = GameStart();
  // With no radius the same file gives no problem, which shows that the report above comes from
  // the vacuum's reach alone.
  noVacuum.vacuumRadius = 0.0f;
  EXPECT_TRUE(CheckLevel(CHECK_LEVEL "prop_at_start.json", noVacuum).empty());
}

TEST(LevelCheckClean, TheMachineStartAndItsVacuumAreReadFromTheGameScene) {
  MachineStart start = GameStart();
  EXPECT_FLOAT_EQ(start.position.x, 0.0f);
  EXPECT_FLOAT_EQ(start.position.y, 0.71f);
  // The vacuum's centre lies 1.2 to the right of the machine, so with a radius of 1.4 it spans x
  // from -0.2 to 2.6.
  EXPECT_FLOAT_EQ(start.vacuumCentre.x, 1.2f);
  EXPECT_FLOAT_EQ(start.vacuumCentre.y, 0.71f);
  EXPECT_FLOAT_EQ(start.vacuumRadius, 1.4f);
  EXPECT_EQ(start.obstacleLayer, 11);
  engine::SetAssetDirectory(WASHER_TEST_DIR "/fixtures/no_such_folder");
  start = ReadMachineStart();
  // With no scene to read, the start falls back to zeros instead of failing.
  EXPECT_FLOAT_EQ(start.position.x, 0.0f);
  EXPECT_FLOAT_EQ(start.vacuumRadius, 0.0f);
}

}  // namespace
}  // namespace washer
