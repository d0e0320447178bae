#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "tests/support/schema_validator.h"

namespace washer {
namespace {

using Json = nlohmann::json;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Join(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += problem + "\n";
  return text;
}

// The committed schema is what --schema prints from the types built into the game now.
TEST(ContentSchema, CommittedSchemaIsCurrent) {
  EXPECT_TRUE(ReadText(WASHER_ASSET_DIR "/schema.json") == GameContentSchema())
      << "assets/schema.json is out of date: run `washer --schema > assets/schema.json`";
}

// Every template, scene and level the game ships, and its settings file, validate against it.
TEST(ContentSchema, EveryShippedContentFileValidates) {
  engine::test::SchemaValidator validator(Json::parse(GameContentSchema()));
  int checked = 0;
  for (const char* folder : {"templates", "scenes", "levels"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(WASHER_ASSET_DIR) / folder)) {
      if (entry.path().extension() != ".json") continue;
      ++checked;
      EXPECT_EQ(Join(validator.Validate(Json::parse(ReadText(entry.path())))), "") << entry.path();
    }
  }
  EXPECT_GE(checked, 30);
  Json settings = Json::parse(ReadText(WASHER_ASSET_DIR "/Resources/PlinthSettings.json"));
  EXPECT_EQ(Join(validator.Validate(settings, "PlinthSettings")), "");
}

// A game type's field is described with its JSON type, and a wrong one is found in a level.
TEST(ContentSchema, FindsAWrongGameFieldInALevel) {
  engine::test::SchemaValidator validator(Json::parse(GameContentSchema()));
  Json level = Json::parse(ReadText(WASHER_ASSET_DIR "/levels/level_01.json"));
  level["components"][0]["fields"]["maxClothes"] = "seven";
  EXPECT_EQ(Join(validator.Validate(level)),
            "/components/0/fields/maxClothes: expected type \"integer\", got \"seven\"\n");
}

// The level format's worked example shows the file the level check runs on, as it stands.
TEST(ContentSchema, LevelDocumentShowsTheExampleFileAndItValidates) {
  const std::filesystem::path docs = std::filesystem::path(WASHER_ASSET_DIR) / ".." / "docs";
  const std::string text = ReadText(docs / "levels.md");
  const size_t example = text.find("## A worked example");
  ASSERT_NE(example, std::string::npos);
  const size_t open = text.find("```json\n", example);
  ASSERT_NE(open, std::string::npos);
  const size_t start = open + std::string_view("```json\n").size();
  const size_t close = text.find("```", start);
  ASSERT_NE(close, std::string::npos);
  const Json shown = Json::parse(text.substr(start, close - start));
  const Json file = Json::parse(ReadText(docs / "example_level.json"));
  EXPECT_EQ(shown, file);
  engine::test::SchemaValidator validator(Json::parse(GameContentSchema()));
  EXPECT_EQ(Join(validator.Validate(file)), "");
}

}  // namespace
}  // namespace washer
