// Labels: glyph quads from the UI font, aligned and wrapped in their rectangle, coloured by tags.

#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "engine/ui/glyph_atlas.h"
#include "ui_test_support.h"

namespace engine::test {
namespace {

// Draw order matters in these tests: Quads() reads the vertices that the last Draw() left behind,
// so Drawn() has to run first, even where its returned box is not needed.
class TextTest : public UiTest {
 protected:
  // Makes a label centred on the canvas. The size is in canvas units, and at the fixture's scale
  // of 0.5 a 400x100 label covers 200x50 screen pixels.
  Text& AddLabel(const std::string& text, const Vec2& size,
                 TextAnchor alignment = TextAnchor::UpperLeft) {
    auto& label = AddRect("Label", {0, 0}, size).AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(40);
    label.SetAlignment(alignment);
    return label;
  }
  // Screen-pixel bounds of everything drawn.
  struct Box {
    // The edges start inside out, so the first vertex replaces all four. If nothing was drawn they
    // stay that way, with left greater than right.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  };
  // Draws the whole world and takes the bounds of every vertex, so a second label in the same test
  // would widen the box.
  Box Drawn() {
    UiSystem::Of(world).Draw();
    Box box;
    for (const UiVertex& v : UiSystem::Of(world).Vertices()) {
      box.left = std::min(box.left, v.position.x);
      box.right = std::max(box.right, v.position.x);
      box.top = std::min(box.top, v.position.y);
      box.bottom = std::max(box.bottom, v.position.y);
    }
    return box;
  }
  // A quad is two triangles with no shared vertices, which makes six: the three visible letters of
  // "ab c" give 18 vertices.
  size_t Quads() { return UiSystem::Of(world).Vertices().size() / 6; }
};

TEST_F(TextTest, OneQuadPerVisibleCharacter) {
  AddLabel("ab c", {400, 100});
  Drawn();
  EXPECT_EQ(Quads(), 3u) << "blanks take space but draw nothing";
}

// A backend that shows its textures: it keeps what was uploaded to them.
class TextureKeeper final : public RenderBackend {
 public:
  void BeginFrame(int, int, const Color&, const Color&) override {}
  void DrawMeshes(const Mat4&, const Lighting&, std::span<const DrawInstance>,
                  std::span<const MeshBatch>) override {}
  void DrawShadows(const Mat4&, std::span<const BlobShadow>) override {}
  void DrawUi(std::span<const UiVertex>, std::span<const UiBatch>) override {}
  // Every texture gets the same handle, which is enough here because UpdateTexture ignores the
  // handle.
  uint32_t CreateTexture(int, int) override { return 1; }
  void UpdateTexture(uint32_t, int, int, int width, int height, const uint8_t* texels) override {
    // Reads one byte per texel. The count adds up over all uploads and is not reset, so an area
    // uploaded twice counts twice. The cast makes the product a size_t before it is used as the
    // bound.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) inked += texels[i] != 0;
  }
  void DestroyTexture(uint32_t) override {}
  bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }

  size_t inked = 0;
};

// Headless drawing needs where each glyph sits and how far it advances, never its image.
TEST_F(TextTest, GlyphImagesAreKeptOnlyForABackendThatShowsTextures) {
  AddLabel("Wash", {400, 100});
  // This first draw places the glyphs while there is still no backend for images. The backend set
  // later must therefore receive glyphs that the atlas already knows, not just new ones.
  Drawn();
  const size_t headlessQuads = Quads();
  GlyphAtlas& atlas = UiSystem::Of(world).Atlas();
  EXPECT_EQ(atlas.ImageBytes(), 0u) << "the null backend draws nothing";

  auto keeper = std::make_shared<TextureKeeper>();
  RenderSystem::Of(world).SetBackend(keeper);
  Drawn();
  EXPECT_EQ(Quads(), headlessQuads);
  // The image takes one byte per texel of a square atlas, kSize on a side.
  EXPECT_EQ(atlas.ImageBytes(), static_cast<size_t>(GlyphAtlas::kSize) * GlyphAtlas::kSize);
  EXPECT_GT(keeper->inked, 16u + 100u) << "the glyphs placed headless are drawn into the image";
}

// Column and row state the expected place separately from the anchor, so the test does not work
// them out from the enum it is checking.
struct AlignCase {
  TextAnchor alignment;
  int column;  // 0 left, 1 centre, 2 right
  int row;     // 0 top, 1 middle, 2 bottom
};

class TextAlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, PlacesTheTextInItsRectangle) {
  const AlignCase& c = GetParam();
  // 600x400 canvas units are 300x200 pixels. Centred on the 540x960 screen, that is 270 ± 150
  // across and 480 ± 100 down, the limits used below.
  AddLabel("Wash", {600, 400}, c.alignment);
  Box box = Drawn();
  // The rectangle in screen pixels: x 120..420, y (from the top) 380..580.
  const float left = 120, right = 420, top = 380, bottom = 580;
  const float slack = 6;  // side bearings and line gaps
  if (c.column == 0) {
    EXPECT_NEAR(box.left, left, slack);
  }
  if (c.column == 1) {
    EXPECT_NEAR((box.left + box.right) / 2, (left + right) / 2, slack);
  }
  if (c.column == 2) {
    EXPECT_NEAR(box.right, right, slack);
  }
  if (c.row == 0) {
    EXPECT_NEAR(box.top, top, slack * 2);
  }
  if (c.row == 1) {
    EXPECT_NEAR((box.top + box.bottom) / 2, (top + bottom) / 2, slack * 2);
  }
  if (c.row == 2) {
    EXPECT_NEAR(box.bottom, bottom, slack * 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextAlignTest,
                         ::testing::Values(AlignCase{TextAnchor::UpperLeft, 0, 0},
                                           AlignCase{TextAnchor::MiddleCenter, 1, 1},
                                           AlignCase{TextAnchor::LowerRight, 2, 2},
                                           AlignCase{TextAnchor::UpperRight, 2, 0},
                                           AlignCase{TextAnchor::LowerLeft, 0, 2}),
                         [](const auto& instance) {
                           // gtest needs test name suffixes that are unique and made of letters,
                           // digits or underscores; the enumerator names of these anchors are.
                           return std::string(EnumName(instance.param.alignment));
                         });

TEST_F(TextTest, WrapsAtSpacesToTheRectangleWidth) {
  Text& label = AddLabel("one two three four five six", {1000, 600});
  Box wide = Drawn();
  // 260 canvas units are 130 pixels, the limit checked below with 2 pixels to spare. The height
  // stays at 600, so just the width can cause the extra lines.
  label.GetNode().GetComponent<RectTransform>()->SetSizeDelta({260, 600});
  Box narrow = Drawn();
  EXPECT_GT(narrow.bottom - narrow.top, (wide.bottom - wide.top) * 2.5f) << "several lines";
  EXPECT_LE(narrow.right - narrow.left, 130.0f + 2.0f) << "no line is wider than the rectangle";
  // The six words have 3+3+5+4+4+3 = 22 letters; the spaces have no quads.
  EXPECT_EQ(Quads(), 22u) << "wrapping drops no characters";
}

TEST_F(TextTest, ColourTagsColourTheirGlyphs) {
  Text& label = AddLabel("<color=#FF0000FF>x3</color> ok", {600, 100});
  label.SetColor({0, 0, 1, 1});
  Drawn();
  std::set<std::pair<float, float>> colours;
  for (const UiVertex& v : UiSystem::Of(world).Vertices()) colours.insert({v.color.r, v.color.b});
  // The pairs are red and blue. The tagged "x3" must be pure red although the label is blue, and
  // "ok" must keep the label's blue. Comparing the whole set also rules out a third colour.
  EXPECT_EQ(colours, (std::set<std::pair<float, float>>{{1.0f, 0.0f}, {0.0f, 1.0f}}));
  EXPECT_EQ(Quads(), 4u);
}

TEST_F(TextTest, MissingFontIsAnErrorNamingTheFileAndDrawsNothing) {
  Text& label = AddLabel("hello", {400, 100});
  // The font is changed before the first draw, so no glyphs from the default font can be left over
  // to count.
  ASSERT_TRUE(ReadFieldsFromJson(R"({"text": "hello", "font": "/no/such/font.ttf"})", label).ok());
  Drawn();
  Drawn();
  EXPECT_EQ(Quads(), 0u);
  EXPECT_EQ(logs.Count(LogLevel::Error), 1u) << "reported once, not every frame";
  EXPECT_TRUE(logs.ContainsSubstring(LogLevel::Error, "/no/such/font.ttf"));
}

TEST_F(TextTest, MissingDefaultFontIsReportedWithHowToSetIt) {
  Fonts::SetDefaultPath("/no/such/default.ttf");
  auto checked = Fonts::CheckDefault();
  // The default path is shared by all tests. It is put back before the assertions because a
  // failing ASSERT returns at once and would leave the bad path to later tests.
  Fonts::SetDefaultPath({});
  ASSERT_FALSE(checked.ok());
  EXPECT_NE(checked.error().find("/no/such/default.ttf"), std::string::npos);
  EXPECT_NE(checked.error().find("WASHER_FONT"), std::string::npos);
  EXPECT_TRUE(Fonts::CheckDefault().ok()) << "the installed default font opens";
}

TEST_F(TextTest, LabelFieldsSurviveACopy) {
  Text& label = AddLabel("<color=#00FF00>copy</color>", {400, 100}, TextAnchor::MiddleRight);
  label.SetColor(Color::Red());
  Node* copy = Instantiate(label.GetNode());
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<Text>();
  EXPECT_EQ(copied->GetText(), label.GetText());
  EXPECT_EQ(copied->Alignment(), TextAnchor::MiddleRight);
  EXPECT_EQ(copied->GetColor(), Color::Red());
  // The copied text still holds its tag, and the copy can parse it: the plain text comes out
  // without the tag.
  EXPECT_EQ(copied->Parsed().PlainText(), "copy");
}

}  // namespace
}  // namespace engine::test
