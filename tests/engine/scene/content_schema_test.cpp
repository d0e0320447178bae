/*
 * Holds the JSON schema generated for content files to the same verdicts as the loader that reads
 * them. A document goes to Template::Parse and, through a SchemaValidator, to the schema from
 * ContentSchema: fixtures and a full sample must pass both, and the sample with one wrong value
 * must fail both. The validator reports problems as text beginning with a JSON pointer, which lets
 * a test compare places as well as verdicts. Further tests cover overrides on template instances,
 * the definitions of registered components, and the stability of the generated text.
 */
#include "engine/scene/content_schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scene_test_support.h"
#include "tests/support/schema_validator.h"

namespace engine::test {
namespace {

class ContentSchemaTest : public SceneTest {
 protected:
  // Built with the fixture object, so every test gets a validator made from the component types
  // registered at that moment, before SetUp runs.
  SchemaValidator validator{Json::parse(ContentSchema())};

  // An empty result means the document is valid. Comparing against "" instead of calling empty()
  // makes a failing test print the problems themselves. Each problem ends in a newline, so
  // expected texts need one too.
  static std::string Join(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems) text += problem + "\n";
    return text;
  }
};

// Every fixture file the loader takes, the schema takes too: the schema never refuses content
// the game plays.
TEST_F(ContentSchemaTest, EveryFileTheLoaderTakesValidates) {
  int loaded = 0;
  for (const char* folder : {"templates", "scenes", "levels"}) {
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(WASHER_TEST_DIR "/fixtures") / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      // Fixtures that the loader refuses are passed over, since some exist to be refused. Only one
      // direction is checked here; that the schema refuses bad content is left to the test with
      // wrong values.
      if (!Template::Parse(text.str(), entry.path().string()).ok()) continue;
      ++loaded;
      EXPECT_EQ(Join(validator.Validate(Json::parse(text.str()))), "") << entry.path();
    }
  }
  // Without a lower limit the test would pass with nothing checked, for example if every file were
  // refused by the loader.
  EXPECT_GE(loaded, 7);
}

// A node with every field kind the engine stores, written as content does.
constexpr std::string_view kProbe = R"({
  "name": "Root", "layer": 3, "tag": "T", "active": true,
  "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
  "components": [
    { "type": "Probe", "enabled": false, "fields": {
      "flag": true, "count": 3, "speed": 1.5, "label": "x", "mood": "Angry",
      "offset": [1, 2], "target": [1, 2, 3], "turn": [0, 0, 90], "tint": "#FF0000",
      "anchor": "Child", "marker": "Child", "spawn": null, "counts": [1, 2],
      "moods": ["Calm", "Sleepy"], "waypoints": ["Child", null], "markers": [],
      "palette": ["#FFFFFFFF", [0, 0, 0, 1]], "corners": [[0, 0, 0], [1, 1, 1]],
      "spring": { "stiffness": 2, "coils": 4 }, "springs": [{ "coils": 1 }] } } ],
  "children": [ { "name": "Child", "scale": [1, 2, 3],
                  "components": [ { "type": "Marker", "fields": { "id": 7 } } ] } ]
})";

TEST_F(ContentSchemaTest, EveryFieldKindAsWrittenValidates) {
  // The test with wrong values starts from this same text, so it must be valid as it stands;
  // otherwise the refusals there would prove nothing about the changes.
  ASSERT_TRUE(Template::Parse(kProbe, "probe.json").ok());
  EXPECT_EQ(Join(validator.Validate(Json::parse(kProbe))), "");
}

// Each change makes the file wrong for the loader and for the schema, at the same place.
TEST_F(ContentSchemaTest, WrongContentIsRefusedWhereTheLoaderRefusesIt) {
  struct Case {
    const char* pointer;  // where the change goes (a JSON pointer into kProbe)
    const char* value;    // the JSON written there
  };
  // Some pointers name a value in the sample and replace it with a bad one. Others, such as
  // spring/length or extra, name a key the sample lacks and add it. The value 32 for layer is a
  // whole number like the sample's 3, so there it is the range that is tested and not the type.
  const Case cases[] = {
      {"/components/0/fields/flag", "1"},
      {"/components/0/fields/count", "1.5"},
      {"/components/0/fields/speed", "\"fast\""},
      {"/components/0/fields/label", "3"},
      {"/components/0/fields/mood", "\"Happy\""},
      {"/components/0/fields/offset", "[1, 2, 3]"},
      {"/components/0/fields/target", "[1, \"2\", 3]"},
      {"/components/0/fields/tint", "\"red\""},
      {"/components/0/fields/anchor", "4"},
      {"/components/0/fields/counts", "[1, true]"},
      {"/components/0/fields/palette", "[\"#FFFFFF\"]"},
      {"/components/0/fields/spring/coils", "\"four\""},
      {"/components/0/fields/spring/length", "1"},
      {"/components/0/fields/springs/0/end", "2"},
      {"/components/0/fields/unknown", "1"},
      {"/components/0/enabled", "\"no\""},
      {"/components/0/type", "\"NoSuchType\""},
      {"/components/0/extra", "{}"},
      {"/children/0/components/0/fields/id", "\"seven\""},
      {"/children/0/colour", "\"red\""},
      {"/children/0/position", "[1, 2]"},
      {"/children/0/scale", "\"big\""},
      {"/layer", "32"},
      {"/active", "\"yes\""},
      {"/children", "{}"},
  };
  for (const Case& c : cases) {
    // Parsed afresh for each case, so that every document holds exactly one change.
    Json document = Json::parse(kProbe);
    // Indexing with a JSON pointer creates the last key when it is missing, which is how the
    // unknown keys get in.
    document[Json::json_pointer(c.pointer)] = Json::parse(c.value);
    EXPECT_FALSE(Template::Parse(document.dump(), "probe.json").ok()) << c.pointer;
    std::vector<std::string> problems = validator.Validate(document);
    ASSERT_FALSE(problems.empty()) << c.pointer << " = " << c.value;
    bool there = false;
    for (const std::string& problem : problems) {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // problem begins with the pointer. A problem at .../counts/1 therefore counts for a change
      // at .../counts. Further problems elsewhere are allowed.
      there = there || problem.rfind(c.pointer, 0) == 0;  // there or inside it
    }
    EXPECT_TRUE(there) << c.pointer << " = " << c.value << "\n" << Join(problems);
  }
}

// An instance's "components" holds overrides by "Type" or "Path/Type"; a plain node's is a list.
TEST_F(ContentSchemaTest, InstanceOverridesAreCheckedAgainstTheirComponent) {
  // In a braced list, pairs that begin with a string become an object, so "components" is an
  // object here and not an array.
  Json instance = {{"template", "crate"}, {"components", {{"Marker", {{"id", 2}}}}}};
  EXPECT_EQ(Join(validator.Validate(instance)), "");
  // The key itself contains a slash, which a JSON pointer writes as ~1. That is why the expected
  // text says Lid~1Marker.
  instance["components"] = {{"Lid/Marker", {{"id", "two"}}}};
  EXPECT_EQ(Join(validator.Validate(instance)),
            "/components/Lid~1Marker/id: expected type "
            "\"integer\", got \"two\"\n");
  // The override is empty, so the unknown type in the key is the only thing that can be refused.
  instance["components"] = {{"Lid/Nothing", Json::object()}};
  EXPECT_EQ(Join(validator.Validate(instance)),
            "/components/Lid~1Nothing: unknown key \"Lid/Nothing\"\n");
  // The same object form without "template" is a plain node, where it must be refused.
  Json plain = {{"components", {{"Marker", {{"id", 2}}}}}};
  EXPECT_FALSE(validator.Validate(plain).empty());
}

TEST_F(ContentSchemaTest, ListsEveryRegisteredTypeWithItsFields) {
  Json schema = Json::parse(ContentSchema());
  for (const ComponentType* type : ComponentRegistry::All()) {
    EXPECT_TRUE(schema["$defs"].contains(type->name)) << type->name;
  }
  const Json& probe = schema["$defs"]["Probe"]["properties"];
  // These are the twenty fields that the sample above fills in. A field added to Probe changes
  // this count and should be added to the sample as well.
  EXPECT_EQ(probe.size(), 20u);
  EXPECT_EQ(probe["mood"]["enum"], Json::array({"Calm", "Angry", "Sleepy"}));
  EXPECT_EQ(probe["corners"]["minItems"], 2);
  EXPECT_EQ(probe["springs"]["items"]["properties"].size(), 3u);
}

// The text is the same whatever order the types registered in, so a committed copy stays stable.
TEST_F(ContentSchemaTest, TextIsStableAndNamesDataFiles) {
  struct Settings {
    int volume = 3;
    void Reflect(Fields& f) { f("volume", volume); }
  };
  // A data type is passed as a name and a function that reflects one instance. The instance is
  // local to the function, so it lasts only for that call.
  std::string schema = ContentSchema({{"Settings", [](Fields& f) {
                                         Settings settings;
                                         settings.Reflect(f);
                                       }}});
  EXPECT_EQ(schema, ContentSchema({{"Settings", [](Fields& f) {
                                      Settings settings;
                                      settings.Reflect(f);
                                    }}}));
  // The fixture's validator was made without the extra type, so looking it up by name has to end
  // in a reported problem and not in a pass.
  EXPECT_EQ(Join(validator.Validate({{"volume", 2}}, "Settings")),
            "/: unresolvable $ref #/$defs/Settings\n");
  SchemaValidator withSettings(Json::parse(schema));
  EXPECT_EQ(Join(withSettings.Validate({{"volume", 2}}, "Settings")), "");
  // Only reflected fields are known, so a key next to a valid one is still refused.
  EXPECT_EQ(Join(withSettings.Validate({{"volume", 2}, {"pan", 1}}, "Settings")),
            "/pan: unknown key \"pan\"\n");
}

}  // namespace
}  // namespace engine::test
