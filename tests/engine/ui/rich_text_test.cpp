// Colour tags: spans of plain text in a colour; anything else shows as written.

#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

// Parses strings with colour tags through ParseRichText and compares the shown text and the colour
// of each shown character with what the case expects. A table drives the main test, where Expected
// turns one letter per character into a colour. Two further tests switch markup off and feed in
// broken UTF-8 and cut-off tags. The base colour here differs from the tag colours in use, so a
// character that kept the label's colour can be told from a tagged one.
constexpr Color kBase{0.1f, 0.2f, 0.3f, 1.0f};

struct TagCase {
  // Becomes the suffix of the test name, so it must be unique in the table and hold only letters
  // and digits.
  const char* name;
  const char* text;
  const char* shown;
  // Per shown character: '.' the label's colour, 'r' red, 'g' green, 'h' half-transparent blue.
  const char* colors;
};

// Codes other than the three letters fall through to the label's colour. For 'h' the alpha is hex
// 80, which is 128 of 255 or about 0.502.
Color Expected(char code) {
  switch (code) {
    case 'r':
      return {1, 0, 0, 1};
    case 'g':
      return {0, 1, 0, 1};
    case 'h':
      return {0, 0, 1, 128.0f / 255.0f};
    default:
      return kBase;
  }
}

class RichTextTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(RichTextTest, ShowsTextInItsColours) {
  const TagCase& c = GetParam();
  RichText rich = ParseRichText(c.text);
  EXPECT_EQ(rich.PlainText(), c.shown);
  std::string colors = c.colors;
  // Stops the test on a mismatch, because the loop below indexes the parsed characters by the
  // length of the code string. Characters are counted, not bytes: "é€!" is six bytes long but
  // needs three codes.
  ASSERT_EQ(rich.characters.size(), colors.size()) << "one colour code per shown character";
  for (size_t i = 0; i < colors.size(); ++i) {
    Color want = Expected(colors[i]);
    Color got = rich.ColorAt(i, kBase);
    EXPECT_NEAR(got.r, want.r, 1e-6f) << "character " << i;
    EXPECT_NEAR(got.g, want.g, 1e-6f) << "character " << i;
    EXPECT_NEAR(got.b, want.b, 1e-6f) << "character " << i;
    EXPECT_NEAR(got.a, want.a, 1e-6f) << "character " << i;
  }
}

// The code string covers the tags that stay visible too. In the nested case the outer opening tag
// shows as 15 characters and "a" as one, giving 16 dots; then comes 'g' for "b", and nine dots for
// "c" and the closing tag.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextTest,
    ::testing::Values(
        TagCase{"Plain", "x3 gems", "x3 gems", "......."},
        TagCase{"SixDigits", "<color=#FF0000>x3</color>", "x3", "rr"},
        TagCase{"EightDigitsWithAlpha", "<color=#0000FF80>ab</color>c", "abc", "hh."},
        TagCase{"LowerCaseHex", "<color=#00ff00>ok</color>", "ok", "gg"},
        TagCase{"TwoSpans", "<color=#FF0000>a</color>-<color=#00FF00>b</color>", "a-b", "r.g"},
        TagCase{"EmptySpan", "a<color=#FF0000></color>b", "ab", ".."},
        TagCase{"NestedOuterShowsAsText", "<color=#FF0000>a<color=#00FF00>b</color>c</color>",
                "<color=#FF0000>abc</color>", "................g........."},
        TagCase{"UnclosedShowsAsText", "<color=#FF0000>open", "<color=#FF0000>open",
                "..................."},
        TagCase{"StrayCloseShowsAsText", "done</color>", "done</color>", "............"},
        TagCase{"BadHexShowsAsText", "<color=#GG0000>x</color>", "<color=#GG0000>x</color>",
                "........................"},
        TagCase{"SevenDigitsShowAsText", "<color=#FF00001>x</color>", "<color=#FF00001>x</color>",
                "........................."},
        TagCase{"TagCutShort", "<color=#FF", "<color=#FF", ".........."},
        TagCase{"NamedColourIsNotATag", "<color=red>x</color>", "<color=red>x</color>",
                "...................."},
        TagCase{"MultibyteInsideSpan", "<color=#FF0000>é€</color>!", "é€!", "rr."}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(RichTextParsing, MarkupOffShowsTagsAsWritten) {
  RichText rich = ParseRichText("<color=#FF0000>x</color>", false);
  EXPECT_EQ(rich.PlainText(), "<color=#FF0000>x</color>");
  // An empty palette shows that the tag was not read at all, rather than read and then shown.
  EXPECT_TRUE(rich.palette.empty());
}

TEST(RichTextParsing, BrokenUtf8AndEveryPrefixOfATagNeverBreakIt) {
  // Each stray byte turns into one U+FFFD, so the cut-off pair E2 82 gives two. The literal is
  // split after \xFF because a following "b" would be read as another hex digit.
  EXPECT_EQ(ParseRichText("a\xFF"
                          "b\xE2\x82")
                .PlainText(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  const std::string full = "<color=#FF0000AA>span</color>";
  // Runs from the empty string up to and including the whole text.
  for (size_t length = 0; length <= full.size(); ++length) {
    std::string prefix = full.substr(0, length);
    RichText rich = ParseRichText(prefix);
    // The two arrays run in parallel, one colour index per character, whatever the input.
    EXPECT_EQ(rich.characters.size(), rich.colorIndex.size());
    if (length < full.size()) {
      EXPECT_EQ(rich.PlainText(), prefix) << "an unfinished tag shows as written";
    }
  }
  EXPECT_EQ(ParseRichText(full).PlainText(), "span");
}

}  // namespace
}  // namespace engine::test
