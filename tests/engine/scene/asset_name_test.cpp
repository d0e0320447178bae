// Asset names stay inside the asset folder: a template, a template field, a resource or a
// scene named with ".." or an absolute path is refused before any file is opened, and error
// messages show what a file holds only in printable form.

#include "engine/scene/asset_name.h"

#include <gtest/gtest.h>

#include <string>

#include "scene_test_support.h"

namespace engine::test {
namespace {

TEST(AssetNameTest, PlainRelativeNamesPassAndEscapesAreRefusedWithTheReason) {
  for (const char* name : {"cloth", "levels/level_01", "Sub/Nested", "a..b", "..x/y"}) {
    EXPECT_TRUE(CheckAssetName(name).ok()) << name;
  }
  struct Case {
    std::string name;
    std::string why;
  };
  const Case refused[] = {
      {"", "it is empty"},
      {"/etc/passwd", "an absolute path leaves the asset folder"},
      {"..", "a \"..\" part leaves the asset folder"},
      {"../x", "a \"..\" part leaves the asset folder"},
      {"levels/../../x", "a \"..\" part leaves the asset folder"},
      {"levels/..", "a \"..\" part leaves the asset folder"},
      {"levels//x", "it has an empty or \".\" part"},
      {"./x", "it has an empty or \".\" part"},
      {"levels/", "it has an empty or \".\" part"},
      {std::string("x\0y", 3), "it holds a control character"},
      {"x\ny", "it holds a control character"},
  };
  for (const Case& c : refused) {
    auto checked = CheckAssetName(c.name);
    ASSERT_FALSE(checked.ok()) << c.name;
    EXPECT_EQ(checked.error(), "not an asset name: " + c.why) << c.name;
  }
}

TEST(AssetNameTest, TextFromFilesIsShownEscapedAndCut) {
  EXPECT_EQ(Quote("Saw"), "\"Saw\"");
  EXPECT_EQ(Quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(Quote("\x1b[2Jgone\r\n"), "\"\\u001B[2Jgone\\u000D\\u000A\"");
  EXPECT_EQ(Quote("bad \xff\xfe bytes"), "\"bad \\xFF\\xFE bytes\"");
  EXPECT_EQ(Quote("caf\xc3\xa9"), "\"caf\xc3\xa9\"") << "UTF-8 is kept";
  EXPECT_EQ(Quote(std::string(500, 'x')), "\"" + std::string(60, 'x') + "...\"");
  // Cut between characters, never inside one.
  EXPECT_EQ(Printable("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9...");
  EXPECT_EQ(Printable("a \"quoted\" word"), "a \"quoted\" word");
}

struct EscapeCase {
  const char* what;
  std::string text;      // a template file naming something outside the asset folder
  std::string expected;  // the whole load error
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
  *out << c.what;
}

const std::string kOutside = WASHER_TEST_DIR "/outside/secret";

const EscapeCase kEscapes[] = {
    {"instance with ..", R"({"children": [{"template": "../outside/secret"}]})",
     "level.json: /children/0/template: template \"../outside/secret\": not an asset name: a "
     "\"..\" part leaves the asset folder"},
    // Out and back in is refused too: the name itself is what is checked.
    {"instance out and back", R"({"children": [{"template": "../fixtures/templates/crate"}]})",
     "level.json: /children/0/template: template \"../fixtures/templates/crate\": not an asset "
     "name: a \"..\" part leaves the asset folder"},
    {"absolute instance", R"({"children": [{"template": ")" + kOutside + R"("}]})",
     "level.json: /children/0/template: template \"" + kOutside +
         "\": not an asset name: an absolute path leaves the asset folder"},
    {"template field",
     R"({"components": [{"type": "Probe", "fields": {"spawn": "levels/../../outside/secret"}}]})",
     "level.json: /components/0/fields/spawn: template \"levels/../../outside/secret\": not an "
     "asset name: a \"..\" part leaves the asset folder"},
};

class EscapingNameTest : public SceneTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapingNameTest, IsALoadErrorAtItsPointer) {
  auto parsed = Template::Parse(GetParam().text, "level.json");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().expected);
  EXPECT_EQ(parsed.error().find("never to be"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Names, EscapingNameTest, ::testing::ValuesIn(kEscapes));

TEST_F(SceneTest, TemplatesAndResourcesByNameStayInTheAssetFolder) {
  for (const std::string& name : {std::string("../outside/secret"), kOutside}) {
    auto loaded = Templates::Load(name);
    ASSERT_FALSE(loaded.ok()) << name;
    EXPECT_TRUE(loaded.error().starts_with("not an asset name: ")) << loaded.error();
  }
  struct Secret {
    std::string colour;
    void Reflect(Fields& f) { f("colour", colour); }
  };
  EXPECT_EQ(Resources::Load<Secret>("../../outside/secret"), nullptr);
  EXPECT_EQ(Resources::LoadTemplate("../../outside/secret"), nullptr);
  EXPECT_FALSE(Resources::Exists("../../outside/secret"));
  EXPECT_TRUE(logs.ContainsSubstring(
      LogLevel::Error,
      "Resources: \"../../outside/secret\": not an asset name: a \"..\" part leaves the asset "
      "folder"));
  // What the resources hold is still found by its own name.
  EXPECT_NE(Resources::LoadTemplate("Gem"), nullptr);

  World world;
  auto scene = SceneLoader::Of(world).OpenNow("../outside/secret");
  ASSERT_FALSE(scene.ok());
  EXPECT_EQ(scene.error(), "\"../outside/secret\" is not a scene name");
}

// Keys, type names and values read from a file reach the message escaped and cut, so a file
// cannot write control sequences to the console or flood the log.
TEST_F(SceneTest, ValuesFromTheFileAreQuotedInPrintableForm) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string longKey(200, 'k');
  const Case cases[] = {
      {R"({"components": [{"type": "\u001b[2JProbe"}]})",
       "f.json: /components/0/type: unknown component type \"\\u001B[2JProbe\""},
      {R"({"components": [{"type": "Probe", "fields": {"sp\u001b[31med": 1}}]})",
       "f.json: /components/0/fields/sp\\u001B[31med: unknown field \"sp\\u001B[31med\""},
      {R"({"components": [{"type": "Probe", "fields": {")" + longKey + R"(": 1}}]})",
       "f.json: /components/0/fields/" + std::string(60, 'k') + "...: unknown field \"" +
           std::string(60, 'k') + "...\""},
      {R"({"components": [{"type": "Probe", "fields": {"anchor": "a\"b\n"}}]})",
       "f.json: /components/0/fields/anchor: reference \"a\\\"b\\u000A\" names no node"},
      {"{\"name\": \"\xff\xfe\"}",
       "f.json: malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 11: "
       "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
       "'\"\\xFF'"},
  };
  for (const Case& c : cases) {
    auto parsed = Template::Parse(c.text, "f.json");
    ASSERT_FALSE(parsed.ok()) << c.expected;
    EXPECT_EQ(parsed.error(), c.expected);
  }
}

}  // namespace
}  // namespace engine::test
