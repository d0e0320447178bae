// Checks the pictures washer took of the game in a real window: the start screen, play, the
// pile on the bands and the reward panel. None is blank, and the HUD's colours stand where
// the HUD's layout puts them at the picture's size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#include "tests/support/screenshot_picture.h"

namespace game::test {
namespace {

using engine::test::Near;
using engine::test::Rgb;

class HudScreenshot : public ::testing::Test {
 protected:
  void Load(const std::string& name) {
    const std::string path = std::string(HUD_SCREENSHOT_DIR) + "/" + name + ".png";
    picture = std::make_unique<engine::test::ScreenshotPicture>(path);
    ASSERT_TRUE(picture->Loaded()) << "no screenshot at " << path;
    width = picture->Width();
    height = picture->Height();
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::RenderSystem::Of(world).SetViewportSize(width, height);
    auto hud = engine::Templates::Load("hud");
    ASSERT_TRUE(hud.ok()) << hud.error();
    root = &engine::Instantiate(world, *hud.value());
    canvas = root->GetComponent<engine::Canvas>();
  }
  // Puts a sliding box where its slide ends.
  void SlideTo(const char* path, float x) {
    auto* rect = root->Find(path)->GetComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
  }
  // The pixel at a fraction (from the bottom-left) of a HUD rectangle.
  Rgb AtRect(const char* path, float fx, float fy) const {
    engine::Node* node = root->Find(path);
    EXPECT_NE(node, nullptr) << path;
    engine::Rect rect = node->GetComponent<engine::RectTransform>()->CanvasRect();
    engine::Vec2 screen = canvas->CanvasToScreen(rect.min + rect.Size() * engine::Vec2(fx, fy));
    return picture->At(static_cast<int>(screen.x), height - 1 - static_cast<int>(screen.y));
  }
  [[nodiscard]] size_t DistinctColours() const { return picture->DistinctColours(); }
  [[nodiscard]] int PixelsNear(const Rgb& want, int tolerance) const {
    return picture->PixelsNear(want, tolerance);
  }

  engine::LogCapture logs;
  engine::World world;
  engine::Node* root = nullptr;
  engine::Canvas* canvas = nullptr;
  std::unique_ptr<engine::test::ScreenshotPicture> picture;
  int width = 0, height = 0;
};

constexpr Rgb kBadgeBlue{0x3A, 0x7B, 0xFF};
constexpr Rgb kGemCyan{0x35, 0xE0, 0xD0};
constexpr Rgb kClothYellow{0xFF, 0xD2, 0x3F};
constexpr Rgb kGreen{0x3F, 0xCF, 0x6B};

TEST_F(HudScreenshot, TheStartScreenShowsTheLevelAndTheGems) {
  ASSERT_NO_FATAL_FAILURE(Load("start"));
  EXPECT_GT(DistinctColours(), 100u) << "the picture is blank or nearly so";
  EXPECT_TRUE(Near(AtRect("LevelBadge", 0.05f, 0.5f), kBadgeBlue, 3)) << "level badge";
  EXPECT_TRUE(Near(AtRect("Gems/Icon", 0.5f, 0.5f), kGemCyan, 3)) << "gem counter";
  EXPECT_GT(PixelsNear({255, 255, 255}, 8), 2000) << "the title and the prompt in white";
}

TEST_F(HudScreenshot, PlayShowsTheRestartButtonTheClothCounterAndProgress) {
  ASSERT_NO_FATAL_FAILURE(Load("play"));
  SlideTo("Restart", 150.0f);
  SlideTo("Clothes", -30.0f);
  EXPECT_GT(DistinctColours(), 100u);
  EXPECT_TRUE(Near(AtRect("Clothes/Icon", 0.5f, 0.5f), kClothYellow, 3)) << "cloth counter";
  EXPECT_GT(AtRect("Restart", 0.1f, 0.1f)[2], 220) << "restart button, slid in";
  EXPECT_TRUE(Near(AtRect("Progress", 0.005f, 0.5f), kGreen, 3)) << "the bar has begun to fill";
}

TEST_F(HudScreenshot, ThePileStandsOnTheColouredBands) {
  ASSERT_NO_FATAL_FAILURE(Load("pile"));
  EXPECT_GT(DistinctColours(), 100u);
  // The bands face the camera under the key and fill lights: their colours, a little shaded.
  for (const Rgb& band : {Rgb{0xE8, 0x40, 0x3A}, Rgb{0xFF, 0x8A, 0x00}, Rgb{0xFF, 0xD2, 0x3F}}) {
    EXPECT_GT(PixelsNear(band, 40), 1500) << band[0] << "," << band[1] << "," << band[2];
  }
  EXPECT_TRUE(Near(AtRect("LevelBadge", 0.05f, 0.5f), kBadgeBlue, 3));
}

TEST_F(HudScreenshot, TheRewardPanelShowsItsTotalOverTheWinScreen) {
  ASSERT_NO_FATAL_FAILURE(Load("panel"));
  EXPECT_GT(DistinctColours(), 50u);
  EXPECT_TRUE(Near(AtRect("Reward/TotalLine", 0.03f, 0.5f), kGreen, 3)) << "total line";
  EXPECT_TRUE(Near(AtRect("WinScreen/Banner", 0.01f, 0.5f), kGreen, 3)) << "win banner";
  const Rgb panel = AtRect("Reward", 0.02f, 0.5f);
  EXPECT_LT(panel[0] + panel[1] + panel[2], 200) << "the panel's dark ground";
  EXPECT_GT(PixelsNear({255, 255, 255}, 8), 1500) << "the total and the prompt in white";
}

}  // namespace
}  // namespace game::test
