// A level being edited while it is played: the cache lets go of exactly what the level names.

#include <gtest/gtest.h>

#include "scene_test_support.h"
#include "tests/support/temp_folder.h"

namespace engine::test {
namespace {

class TemplateForgetTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    std::filesystem::create_directories(assets / "templates");
    SetAssetDirectory(assets.Path());
    WriteInner(1);
    WriteFile(assets / "templates/middle.json", R"({"name": "Middle",
      "children": [{"template": "inner", "name": "Part"}]})");
    WriteFile(assets / "templates/spawned.json", R"({"name": "Spawned"})");
    WriteFile(assets / "templates/other.json", R"({"name": "Other"})");
  }

  void WriteInner(int id) {
    WriteFile(assets / "templates/inner.json",
              R"({"name": "Inner", "components": [{"type": "Marker", "fields": {"id": )" +
                  std::to_string(id) + "}}]}");
  }

  // The level as a designer's file: parsed from its text, not through the cache.
  static std::shared_ptr<const Template> ParseLevel() {
    auto level = Template::Parse(R"({"name": "Level",
      "components": [{"type": "Probe", "fields": {"spawn": "spawned"}}],
      "children": [{"template": "middle"}, {"template": "middle", "name": "Again"}]})",
                                 "level.json");
    EXPECT_TRUE(level.ok()) << (level.ok() ? "" : level.error());
    return level.ok() ? level.value() : nullptr;
  }

  TempFolder assets;
};

TEST_F(TemplateForgetTest, ATemplateKnowsTheFilesItNamesOnceEach) {
  auto level = ParseLevel();
  ASSERT_TRUE(level);
  EXPECT_EQ(level->Uses(), (std::vector<std::string>{"middle", "spawned"}));
  auto middle = LoadTemplate("middle");
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->Uses(), std::vector<std::string>{"inner"});
}

TEST_F(TemplateForgetTest, ForgettingALevelRereadsWhatItNamesDownTheTree) {
  auto level = ParseLevel();
  ASSERT_TRUE(level);
  auto other = LoadTemplate("other");
  EXPECT_EQ(ComponentAt<Marker>(level->Prototype(), "Middle/Part").id, 1);

  WriteInner(2);
  WriteFile(assets / "templates/spawned.json", R"({"name": "Respawned"})");
  WriteFile(assets / "templates/other.json", R"({"name": "Changed"})");
  // Cached: an edit is not seen until the level is forgotten.
  EXPECT_EQ(ComponentAt<Marker>(ParseLevel()->Prototype(), "Middle/Part").id, 1);

  Templates::Forget(*level);
  auto again = ParseLevel();
  ASSERT_TRUE(again);
  EXPECT_EQ(ComponentAt<Marker>(again->Prototype(), "Middle/Part").id, 2);
  EXPECT_EQ(ComponentAt<Marker>(again->Prototype(), "Again/Part").id, 2);
  EXPECT_EQ(ComponentAt<Probe>(again->Prototype(), "").spawn.Get()->Prototype().Name(),
            "Respawned");
  // What the level does not name stays as it was loaded.
  EXPECT_EQ(LoadTemplate("other"), other);
  // The level parsed before keeps its own copies whole.
  EXPECT_EQ(ComponentAt<Marker>(level->Prototype(), "Middle/Part").id, 1);
}

}  // namespace
}  // namespace engine::test
