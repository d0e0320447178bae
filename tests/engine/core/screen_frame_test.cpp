// The game's frame in a window: the largest rectangle of the aspect that fits, centred, and
// positions moved from window pixels into it.

#include "engine/core/screen_frame.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct FitCase {
  int windowWidth;
  int windowHeight;
  FrameAspect aspect;
  ScreenFrame frame;
};

void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.windowWidth << "x" << c.windowHeight << " at " << c.aspect.width << ":"
       << c.aspect.height;
}

}  // namespace

void PrintTo(const ScreenFrame& frame, std::ostream* out) {
  *out << "{" << frame.x << ", " << frame.y << ", " << frame.width << ", " << frame.height << "}";
}

namespace {

class FitFrameTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFrameTest, IsTheLargestCentredFrameOfTheAspect) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitFrame(c.windowWidth, c.windowHeight, c.aspect), c.frame);
}

const FitCase kFitCases[] = {
    // The portrait window itself: no bars.
    {540, 960, kPortraitAspect, {0, 0, 540, 960}},
    {1080, 1920, kPortraitAspect, {0, 0, 1080, 1920}},
    // Wide monitors, windowed or full screen: bars left and right.
    {1920, 1080, kPortraitAspect, {656, 0, 608, 1080}},  // 1080 * 9 / 16 = 607.5, rounded up
    {1280, 720, kPortraitAspect, {437, 0, 405, 720}},
    {2560, 1440, kPortraitAspect, {875, 0, 810, 1440}},
    {1280, 1024, kPortraitAspect, {352, 0, 576, 1024}},
    {3440, 1440, kPortraitAspect, {1315, 0, 810, 1440}},  // ultra-wide
    {960, 960, kPortraitAspect, {210, 0, 540, 960}},      // square
    {541, 960, kPortraitAspect, {0, 0, 540, 960}},  // wider by one: a one-pixel bar on the right
    // Tall and narrow: bars at the top and bottom.
    {540, 1200, kPortraitAspect, {0, 120, 540, 960}},
    {400, 1000, kPortraitAspect, {0, 144, 400, 711}},  // 711.1 rounded down
    {401, 1000, kPortraitAspect, {0, 143, 401, 713}},  // 712.9 rounded up; the odd pixel on top
    {540, 961, kPortraitAspect, {0, 0, 540, 960}},     // one pixel to spare: it goes on top
    {541, 961, kPortraitAspect, {0, 0, 541, 961}},     // 961 * 9 / 16 = 540.6 rounds to 541
    // The narrowest useful windows.
    {1, 1000, kPortraitAspect, {0, 499, 1, 2}},
    {1000, 1, kPortraitAspect, {499, 0, 1, 1}},
    // Nothing to draw in.
    {0, 960, kPortraitAspect, {0, 0, 0, 0}},
    {540, 0, kPortraitAspect, {0, 0, 0, 0}},
    {-5, 960, kPortraitAspect, {0, 0, 0, 0}},
    // No shape kept: the whole window.
    {1920, 1080, {0, 0}, {0, 0, 1920, 1080}},
    {1920, 1080, {16, 0}, {0, 0, 1920, 1080}},
    // A landscape aspect in a portrait window.
    {540, 960, {16, 9}, {0, 328, 540, 304}},  // 303.75 rounded up; 328 below, 328 above
    // Sides whose products pass 32 bits still fit exactly.
    {200000, 100000, kPortraitAspect, {71875, 0, 56250, 100000}},
};

INSTANTIATE_TEST_SUITE_P(Windows, FitFrameTest, ::testing::ValuesIn(kFitCases));

TEST(ScreenFrameTest, ThePositionsOnTheFramesBorderAreTheFrames) {
  const ScreenFrame frame = FitFrame(1280, 720);  // x 437 to 842
  EXPECT_FALSE(frame.Contains({436.9f, 300.0f})) << "the left bar";
  EXPECT_TRUE(frame.Contains({437.0f, 300.0f})) << "the frame's left edge";
  EXPECT_TRUE(frame.Contains({842.0f, 300.0f})) << "the frame's right edge";
  EXPECT_FALSE(frame.Contains({842.1f, 300.0f})) << "the right bar";
  EXPECT_TRUE(frame.Contains({600.0f, 0.0f}));
  EXPECT_TRUE(frame.Contains({600.0f, 720.0f}));
  EXPECT_FALSE(frame.Contains({600.0f, 720.5f})) << "above the window";
  EXPECT_FALSE(frame.Contains({600.0f, -0.5f}));
}

TEST(ScreenFrameTest, WindowPixelsBecomeFramePositionsAndBarsTheNearestEdge) {
  const ScreenFrame tall = FitFrame(540, 1200);  // bars of 120 pixels below and above
  EXPECT_EQ(tall.ToFrame({270.0f, 120.0f}), Vec2(270.0f, 0.0f));
  EXPECT_EQ(tall.ToFrame({10.0f, 50.0f}), Vec2(10.0f, -70.0f)) << "not clamped";
  EXPECT_EQ(tall.ToFrameClamped({10.0f, 50.0f}), Vec2(10.0f, 0.0f)) << "the bottom bar";
  EXPECT_EQ(tall.ToFrameClamped({10.0f, 1190.0f}), Vec2(10.0f, 960.0f)) << "the top bar";
  const ScreenFrame wide = FitFrame(1920, 1080);
  EXPECT_EQ(wide.ToFrame({656.0f + 303.5f, 540.0f}), Vec2(303.5f, 540.0f));
  EXPECT_EQ(wide.ToFrameClamped({5.0f, 1079.0f}), Vec2(0.0f, 1079.0f)) << "the left bar";
  EXPECT_EQ(wide.ToFrameClamped({1900.0f, 2000.0f}), Vec2(608.0f, 1080.0f)) << "past a corner";
}

}  // namespace
}  // namespace engine
