// Checks the pictures washer took of the game in windows of other shapes than its own: the
// whole window is the frame's picture (what --screenshot wrote) in the middle and plain bars
// of the bars' colour around it, and the frame shows the game (the sky at its top corners,
// the HUD, many colours).

#include <gtest/gtest.h>

#include <string>

#include "engine/core/math.h"
#include "engine/core/screen_frame.h"
#include "engine/platform/window.h"

#define STB_IMAGE_IMPLEMENTATION
#include "tests/support/screenshot_picture.h"

namespace engine::test {
namespace {

struct Shot {
  const char* name;  // the pictures NAME-frame.png and NAME-window.png
  int windowWidth;
  int windowHeight;
};

void PrintTo(const Shot& shot, std::ostream* out) {
  *out << shot.name;
}

class WindowFrameScreenshot : public ::testing::TestWithParam<Shot> {
 protected:
  static std::string PathOf(const char* kind) {
    return std::string(WINDOW_SHOTS_DIR) + "/" + GetParam().name + "-" + kind + ".png";
  }
  ScreenshotPicture frame{PathOf("frame")};
  ScreenshotPicture whole{PathOf("window")};
};

TEST_P(WindowFrameScreenshot, TheGameIsInsideTheFrameAndTheRestIsBars) {
  const Shot& shot = GetParam();
  ASSERT_TRUE(frame.Loaded() && whole.Loaded()) << "no pictures in " << WINDOW_SHOTS_DIR;
  ASSERT_EQ(whole.Width(), shot.windowWidth);
  ASSERT_EQ(whole.Height(), shot.windowHeight);
  const ScreenFrame fit = FitFrame(shot.windowWidth, shot.windowHeight);
  ASSERT_EQ(frame.Width(), fit.width) << "--screenshot pictures the frame";
  ASSERT_EQ(frame.Height(), fit.height);
  ASSERT_TRUE(fit.x > 0 || fit.y > 0) << "a window with bars";

  const Color barColor = WindowSettings{}.barColor;
  const Rgb bars{ChannelToByte(barColor.r), ChannelToByte(barColor.g), ChannelToByte(barColor.b)};
  const int top = shot.windowHeight - fit.y - fit.height;  // the frame's top row, from the top
  int offBars = 0;
  int offFrame = 0;
  for (int y = 0; y < whole.Height(); ++y) {
    for (int x = 0; x < whole.Width(); ++x) {
      const bool inFrame = x >= fit.x && x < fit.x + fit.width && y >= top && y < top + fit.height;
      if (!inFrame && whole.At(x, y) != bars) ++offBars;
      if (inFrame && whole.At(x, y) != frame.At(x - fit.x, y - top)) ++offFrame;
    }
  }
  EXPECT_EQ(offBars, 0) << "bar pixels of another colour than the bars'";
  EXPECT_EQ(offFrame, 0) << "the window's middle is not the frame's picture";

  // The game fills the frame: the sky at its top corners, bright against the dark bars.
  for (int x : {1, fit.width - 2}) {
    const Rgb sky = frame.At(x, 1);
    EXPECT_GT(sky[2], 200) << "the sky at the top of column " << x;
    EXPECT_GT(sky[2], sky[0]);
  }
  EXPECT_GT(frame.DistinctColours(), 200u) << "the frame is blank or nearly so";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFrameScreenshot,
                         ::testing::Values(Shot{"wide", 1280, 720}, Shot{"tall", 540, 1200},
                                           Shot{"fullscreen", 1920, 1080}));

}  // namespace
}  // namespace engine::test
