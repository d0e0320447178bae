// Checks the screenshot washer took of the Showcase scene in a real window: it is not
// blank, and the scene's colours stand where the scene puts them. Where that is comes from
// the same scene laid out headless at the screenshot's size.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#include "tests/support/screenshot_picture.h"

namespace engine::test {
namespace {

class ShowcaseScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(picture.Loaded()) << "no screenshot at " << SHOWCASE_PNG;
    width = picture.Width();
    height = picture.Height();
    SetAssetDirectory(WASHER_ASSET_DIR);
    RenderSystem::Of(world).SetViewportSize(width, height);
    auto opened = SceneLoader::Of(world).OpenNow("Showcase");
    ASSERT_TRUE(opened.ok()) << opened.error();
    camera = Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    canvas = world.Find("Canvas")->GetComponent<Canvas>();
  }
  Rgb At(int x, int y) const { return picture.At(x, y); }  // y from the top of the image
  // The pixel a world point is drawn at.
  Rgb AtWorld(const std::string& path) const {
    Node* node = world.Find(path);
    EXPECT_NE(node, nullptr) << path;
    Vec3 screen = camera->WorldToScreenPoint(node ? node->Position() : Vec3(0.0f));
    return At(static_cast<int>(screen.x), height - 1 - static_cast<int>(screen.y));
  }
  // The pixel at a fraction (fx, fy from the bottom-left) of a UI rectangle.
  Rgb AtRect(const std::string& path, float fx, float fy) const {
    Node* node = world.Find(path);
    EXPECT_NE(node, nullptr) << path;
    Rect rect = node->GetComponent<RectTransform>()->CanvasRect();
    Vec2 screen = canvas->CanvasToScreen(rect.min + rect.Size() * Vec2(fx, fy));
    return At(static_cast<int>(screen.x), height - 1 - static_cast<int>(screen.y));
  }
  World world;
  LogCapture logs;
  Camera* camera = nullptr;
  Canvas* canvas = nullptr;
  ScreenshotPicture picture{SHOWCASE_PNG};
  int width = 0, height = 0;
};

TEST_F(ShowcaseScreenshot, IsAPortraitPictureWithManyColours) {
  EXPECT_EQ(width * 16, height * 9);
  EXPECT_GT(picture.DistinctColours(), 200u) << "the picture is blank or nearly so";
}

TEST_F(ShowcaseScreenshot, ClearColourFillsTheEmptySky) {
  EXPECT_TRUE(Near(At(width / 2, 4), {0x2E, 0x3A, 0x59}, 1));
}

TEST_F(ShowcaseScreenshot, PrimitivesStandWhereTheCameraSeesThem) {
  Rgb box = AtWorld("Primitives/Box");
  EXPECT_GT(box[0], 80);
  EXPECT_LT(box[1], box[0] / 2) << "the red box (on whichever face is lit there)";
  EXPECT_LT(box[2], box[0] / 2);
  Rgb cone = AtWorld("Primitives/Cone");
  EXPECT_GT(cone[1], cone[0] + 40) << "the green cone";
  Rgb plane = AtWorld("Primitives/Plane");
  EXPECT_GT(plane[2], plane[1] + 40) << "the purple plane";
  EXPECT_TRUE(Near(AtWorld("Primitives/Flash"), {255, 255, 255}, 2))
      << "the emissive flash glows white";
}

TEST_F(ShowcaseScreenshot, PanelBarGroupAndButtonShowTheirColours) {
  EXPECT_TRUE(Near(AtRect("Canvas/Panel", 0.5f, 0.06f), {0x1E, 0x2A, 0x3A}, 2)) << "panel";
  EXPECT_TRUE(Near(AtRect("Canvas/Panel/Bar", 0.3f, 0.5f), {0x3F, 0xCF, 0x6B}, 2))
      << "filled part of the bar";
  EXPECT_TRUE(Near(AtRect("Canvas/Panel/Bar", 0.9f, 0.5f), {0x3A, 0x45, 0x56}, 2))
      << "empty part of the bar";
  // The faded group: orange at alpha 0.35 over the panel.
  Rgb faded{static_cast<int>(0.35f * 0xFF + 0.65f * 0x1E),
            static_cast<int>(0.35f * 0x8A + 0.65f * 0x2A),
            static_cast<int>(0.35f * 0x00 + 0.65f * 0x3A)};
  EXPECT_TRUE(Near(AtRect("Canvas/Panel/Faded", 0.08f, 0.1f), faded, 4)) << "faded group";
  EXPECT_TRUE(Near(AtRect("Canvas/Panel/Button", 0.08f, 0.1f), {0x3A, 0x7B, 0xFF}, 2)) << "button";
}

TEST_F(ShowcaseScreenshot, TitleIsDrawnInTwoColours) {
  Rect rect = world.Find("Canvas/Panel/Title")->GetComponent<RectTransform>()->CanvasRect();
  Vec2 low = canvas->CanvasToScreen(rect.min);
  Vec2 high = canvas->CanvasToScreen(rect.max);
  int yellow = 0;
  int white = 0;
  for (int y = height - static_cast<int>(high.y); y < height - static_cast<int>(low.y); ++y) {
    for (int x = static_cast<int>(low.x); x < static_cast<int>(high.x); ++x) {
      Rgb c = At(x, y);
      if (Near(c, {0xFF, 0xD2, 0x3F}, 12)) ++yellow;
      if (c[0] > 235 && c[1] > 235 && c[2] > 235) ++white;
    }
  }
  EXPECT_GT(yellow, 100) << "\"Washer\" in the tag's yellow";
  EXPECT_GT(white, 100) << "\"showcase\" in the label's white";
}

}  // namespace
}  // namespace engine::test
