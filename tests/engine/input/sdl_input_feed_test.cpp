// The SDL feed fed with hand-made SDL events, as the window's event loop
// would hand them over (no window is opened).

#include "engine/input/sdl_input_feed.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

// Checks how SDL window events become the engine's pointer, key and touch state. The helpers build
// single events; Handle takes one, returns whether the feed used it, and keeps its effect back
// until the next BeginFrame. SDL counts mouse points from the top-left and gives fingers as
// fractions of the window, while the feed reports pixels from the bottom-left, so most expected
// values come from flipping y and scaling. Later fixtures keep a portrait frame inside the window,
// where presses on the bars do not count, and the last test runs the feed inside a stepping world.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.which = which;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// Takes window points from the top-left. A test that needs a particular source mouse sets which on
// the result.
SDL_Event MouseMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// SDL gives finger positions as fractions from 0 to 1 across the window, not as points. The
// default device is an ordinary one, not SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.touchId = device;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// A repeat other than 0 marks a key-down that the system sends again while the key is held.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.repeat = repeat;
  return event;
}

// For a size change, data1 and data2 carry the new width and height in window points.
SDL_Event WindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

class SdlInputFeedTest : public ::testing::Test {
 protected:
  // One pixel per point, 100 wide and 50 high, so a mouse y becomes 50 - y in these tests.
  SdlInputFeed feed{100, 50};
};

TEST_F(SdlInputFeedTest, WindowPointsBecomePixelsFromTheBottomLeft) {
  EXPECT_TRUE(feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0)));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
  EXPECT_EQ(feed.Position(), Vec2(10, 50)) << "the top edge of a 50-pixel window";
  feed.Handle(MouseMotion(99, 40));
  feed.BeginFrame();
  // 50 - 40 = 10.
  EXPECT_EQ(feed.Position(), Vec2(99, 10));
  EXPECT_TRUE(feed.Button(0).held);
  EXPECT_FALSE(feed.Button(0).down);
}

TEST(SdlInputFeedDensityTest, HighDensityWindowsReportDrawablePixels) {
  SdlInputFeed feed;
  // 100x50 points drawn as 200x100 pixels, a density of 2.
  feed.SetWindowSize(100, 50, 200, 100);
  feed.Handle(MouseMotion(10, 5));
  feed.Handle(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
  feed.BeginFrame();
  EXPECT_EQ(feed.Position(), Vec2(50, 75)) << "the finger, placed last, moved the pointer";
  ASSERT_EQ(feed.TouchCount(), 1u);
  // A quarter of 200 is 50 across; a quarter of 100 from the top is 75 from the bottom.
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(50, 75));
  // The finger has to be lifted first, because mouse motion is ignored while a finger drives the
  // pointer.
  feed.Handle(Finger(SDL_FINGERUP, 1, 0.25f, 0.25f));
  feed.Handle(MouseMotion(10, 5));
  feed.BeginFrame();
  // Mouse points {10, 5} double to {20, 10}, and 100 - 10 = 90.
  EXPECT_EQ(feed.Position(), Vec2(20, 90));
}

TEST_F(SdlInputFeedTest, EventsWaitForTheNextFrame) {
  feed.BeginFrame();
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  // Handle has returned, yet the state is still that of the frame begun before it.
  EXPECT_FALSE(feed.Button(0).held) << "nothing changes between frames";
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
}

TEST_F(SdlInputFeedTest, PressAndReleaseBetweenTwoFramesIsATapWithinOneFrame) {
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 1));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
  EXPECT_TRUE(feed.Button(0).up);
  EXPECT_FALSE(feed.Button(0).held);
  // The place of the release, not of the press: x is 2 and 50 - 1 = 49.
  EXPECT_EQ(feed.Position(), Vec2(2, 49));
}

TEST_F(SdlInputFeedTest, MouseButtonsAreNumberedPrimarySecondaryMiddle) {
  // SDL numbers the middle button 2 and the right one 3, while the feed gives the right button 1
  // and the middle 2, so the mapping is more than subtracting one.
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0));
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0));
  EXPECT_FALSE(feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0)));
  feed.BeginFrame();
  EXPECT_FALSE(feed.Button(0).held);
  EXPECT_TRUE(feed.Button(1).down);
  EXPECT_TRUE(feed.Button(2).down);
}

TEST_F(SdlInputFeedTest, ArrowKeysPressOnceWhateverTheKeyRepeat) {
  feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_UP));
  feed.BeginFrame();
  EXPECT_TRUE(feed.KeyState(Key::UpArrow).down);
  // A repeat is used up, hence true, but makes no new down edge in the next frame.
  EXPECT_TRUE(feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_UP, 1)));
  feed.BeginFrame();
  EXPECT_FALSE(feed.KeyState(Key::UpArrow).down);
  EXPECT_TRUE(feed.KeyState(Key::UpArrow).held);
  feed.Handle(KeyEvent(SDL_KEYUP, SDLK_UP));
  feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
  // A key with no counterpart in the feed is refused, so the caller can tell it went unused.
  EXPECT_FALSE(feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_a)));
  feed.BeginFrame();
  EXPECT_TRUE(feed.KeyState(Key::UpArrow).up);
  EXPECT_TRUE(feed.KeyState(Key::RightArrow).down);
  EXPECT_FALSE(feed.KeyState(Key::LeftArrow).held);
}

TEST_F(SdlInputFeedTest, SpaceIsAKeyOfItsOwn) {
  feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  feed.BeginFrame();
  EXPECT_TRUE(feed.KeyState(Key::Space).down);
  EXPECT_FALSE(feed.KeyState(Key::UpArrow).down);
}

TEST_F(SdlInputFeedTest, FingersArePlacedAcrossTheWindowAndMouseMadeTouchesIgnored) {
  feed.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.0f));
  // SDL can make touch events out of mouse input and marks them with this device. Taking them
  // would count one click as both mouse and touch.
  EXPECT_FALSE(feed.Handle(Finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)));
  feed.BeginFrame();
  ASSERT_EQ(feed.TouchCount(), 1u);
  EXPECT_EQ(feed.TouchAt(0).fingerId, 3);
  // Half of 100 across, and the top edge at 50.
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(50, 50));
  feed.Handle(Finger(SDL_FINGERMOTION, 3, 1.0f, 1.0f));
  feed.BeginFrame();
  // The fractions 1 and 1 are the bottom-right corner, which is x 100 and y 0 here.
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(100, 0));
  EXPECT_EQ(feed.TouchAt(0).phase, TouchPhase::Moved);
}

TEST_F(SdlInputFeedTest, TheFirstFingerDownIsThePrimaryPointer) {
  feed.Handle(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f));
  // Finger 2 is a touch like the first but leaves the pointer at {10, 25}, where finger 1 is.
  feed.Handle(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.5f));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
  EXPECT_EQ(feed.Position(), Vec2(10, 25));
  EXPECT_EQ(feed.TouchCount(), 2u);

  feed.Handle(Finger(SDL_FINGERMOTION, 2, 0.8f, 0.5f));
  EXPECT_FALSE(feed.Handle(MouseMotion(70, 0)))
      << "the mouse does not move a pointer a finger drives";
  feed.BeginFrame();
  EXPECT_EQ(feed.Position(), Vec2(10, 25)) << "only the first finger moves the pointer";

  feed.Handle(Finger(SDL_FINGERUP, 2, 0.8f, 0.5f));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).held) << "lifting the second finger releases nothing";
  feed.Handle(Finger(SDL_FINGERUP, 1, 0.2f, 0.5f));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).up);
  // The lift carries its own position, 0.2 of 100, and the pointer ends there.
  EXPECT_EQ(feed.Position(), Vec2(20, 25));
}

TEST_F(SdlInputFeedTest, MouseCopiesOfTouchesAreIgnored) {
  EXPECT_FALSE(
      feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID)));
  SDL_Event motion = MouseMotion(5, 5);
  // SDL also makes mouse events out of touches, marked with this id. The feed already sees the
  // fingers themselves.
  motion.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(feed.Handle(motion));
  feed.BeginFrame();
  EXPECT_FALSE(feed.Button(0).held);
  EXPECT_EQ(feed.Position(), Vec2(0, 0));
}

TEST_F(SdlInputFeedTest, SizeChangesMoveTheTopEdge) {
  EXPECT_TRUE(feed.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 400)));
  EXPECT_EQ(feed.PixelsWidth(), 200);
  EXPECT_EQ(feed.PixelsHeight(), 400);
  feed.Handle(MouseMotion(0, 0));
  feed.BeginFrame();
  // The top edge is now at 400, so y 0 maps there instead of to 50.
  EXPECT_EQ(feed.Position(), Vec2(0, 400));
}

TEST(SdlInputFeedDensityTest, SizeChangesKeepThePixelDensity) {
  SdlInputFeed feed;
  feed.SetWindowSize(100, 50, 200, 100);
  // The event gives points only, so the factor of 2 from SetWindowSize has to be applied to it:
  // 300x600 becomes 600x1200.
  feed.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 600));
  EXPECT_EQ(feed.PixelsWidth(), 600);
  EXPECT_EQ(feed.PixelsHeight(), 1200);
}

// A window that keeps the game's portrait frame, with bars beside it.
class SdlInputFeedFrameTest : public ::testing::Test {
 protected:
  // The default size is wider than the frame's shape, so the bars are at the left and right.
  explicit SdlInputFeedFrameTest(int width = 1280, int height = 720) : feed(width, height) {
    feed.SetFrameAspect(kPortraitAspect);
  }
  SdlInputFeed feed;
};

TEST_F(SdlInputFeedFrameTest, TheFrameFollowsTheWindowsSize) {
  // The fields are x, y, width and height. At the full height of 720 the width is 405, and half of
  // the remaining 875 is 437.5, cut to 437.
  EXPECT_EQ(feed.Frame(), (ScreenFrame{437, 0, 405, 720}));
  feed.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 540, 1200));
  // Now the width limits: 540 wide gives 960 high, and the remaining 240 is split into bars of 120
  // below and above.
  EXPECT_EQ(feed.Frame(), (ScreenFrame{0, 120, 540, 960}));
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 600));
  feed.BeginFrame();
  // 600 points from the top is 600 from the bottom, less the bar of 120.
  EXPECT_EQ(feed.Position(), Vec2(270, 480)) << "the window's middle is the frame's";
  feed.SetFrameAspect({0, 0});
  EXPECT_EQ(feed.Frame(), (ScreenFrame{0, 0, 540, 1200})) << "no shape kept: the whole window";
}

struct PressCase {
  // Also becomes the test's name, so it must stay unique among the cases.
  const char* where;
  int windowWidth;
  int windowHeight;
  int x;  // window points from the top-left, as SDL reports them
  int y;
  std::optional<Vec2> position;  // in the frame; none for a press on the bars
};

// GoogleTest finds this by argument lookup and uses it to describe the case in its output.
void PrintTo(const PressCase& c, std::ostream* out) {
  *out << c.where << " (" << c.x << ", " << c.y << " of " << c.windowWidth << "x" << c.windowHeight
       << ")";
}

class SdlInputFeedPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(SdlInputFeedPressTest, APressOnTheFrameIsInFrameCoordinatesAndOnTheBarsNone) {
  const PressCase& c = GetParam();
  SdlInputFeed feed(c.windowWidth, c.windowHeight);
  feed.SetFrameAspect(kPortraitAspect);
  // Handle's return value must agree with whether the case has a position: a press on the bars is
  // refused.
  EXPECT_EQ(feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y)),
            c.position.has_value());
  feed.BeginFrame();
  EXPECT_EQ(feed.Button(0).down, c.position.has_value());
  if (c.position) {
    // For the middle of 1280x720, 640 - 437 = 203 and 720 - 360 = 360. The top row gives y 720 and
    // the bottom row, 719, gives 1.
    EXPECT_EQ(feed.Position(), *c.position);
  }
}

// 1280x720: the frame is x 437 to 842; 540x1200: y 120 to 1080 (from the bottom).
const PressCase kPressCases[] = {
    {"the middle", 1280, 720, 640, 360, Vec2(203, 360)},
    {"the frame's first column", 1280, 720, 437, 360, Vec2(0, 360)},
    {"the left bar's last column", 1280, 720, 436, 360, std::nullopt},
    {"the frame's last column", 1280, 720, 841, 360, Vec2(404, 360)},
    {"the right bar's first column", 1280, 720, 842, 360, std::nullopt},
    {"the top row", 1280, 720, 600, 0, Vec2(163, 720)},
    {"the bottom row", 1280, 720, 600, 719, Vec2(163, 1)},
    {"a corner of the left bar", 1280, 720, 0, 0, std::nullopt},
    {"the top bar's lowest row", 540, 1200, 270, 119, std::nullopt},
    {"the frame's top row", 540, 1200, 270, 120, Vec2(270, 960)},
    {"the frame's bottom row", 540, 1200, 270, 1079, Vec2(270, 1)},
    {"the bottom bar's top row", 540, 1200, 270, 1080, std::nullopt},
    {"a portrait window has no bars", 540, 960, 0, 0, Vec2(0, 960)},
};

INSTANTIATE_TEST_SUITE_P(Windows, SdlInputFeedPressTest, ::testing::ValuesIn(kPressCases),
                         [](const ::testing::TestParamInfo<PressCase>& param) {
                           std::string name = param.param.where;
                           for (char& ch : name) {
                             // Test names may hold letters, digits and underscores, so "the top
                             // row" becomes "the_top_row" and an apostrophe turns into an
                             // underscore too. The cast is needed because isalnum is undefined for
                             // negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(SdlInputFeedFrameTest, APressOnTheBarsIsNoTapAndNeitherIsItsRelease) {
  // x 100 is left of the frame, which starts at 437.
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 360));
  feed.BeginFrame();
  EXPECT_FALSE(feed.Button(0).down);
  EXPECT_FALSE(feed.Button(0).held);
  EXPECT_FALSE(feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360)))
      << "released over the frame, pressed on the bars";
  feed.BeginFrame();
  EXPECT_FALSE(feed.Button(0).up);
  // x 1200 is past the frame's end at 842. This refused press must not stop the left button's
  // press after it from counting.
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1200, 10));
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360));
  feed.BeginFrame();
  EXPECT_FALSE(feed.Button(1).down) << "the right button on the bars";
  EXPECT_TRUE(feed.Button(0).down) << "the next press on the frame counts";
}

TEST_F(SdlInputFeedFrameTest, APointerDraggedOntoTheBarsStaysOnTheEdgeAndIsReleasedThere) {
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360));
  feed.BeginFrame();
  feed.Handle(MouseMotion(20, 300));
  feed.BeginFrame();
  // x 20 is held to the frame's left edge, while y goes on following the mouse: 720 - 300 = 420.
  EXPECT_EQ(feed.Position(), Vec2(0, 420)) << "the left edge, at the pointer's height";
  EXPECT_TRUE(feed.Button(0).held);
  // Used although it lies on a bar, because the press began on the frame. Refusing it would leave
  // the button held.
  EXPECT_TRUE(feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1270, 300)));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).up) << "no press is left held";
  // A dragged pointer is held to the full width of 405, one more than the last column a press can
  // hit, 404.
  EXPECT_EQ(feed.Position(), Vec2(405, 420)) << "the right edge";
}

// 1024x512: the frame is 288 pixels wide from x 368, at fractions 0.359375 to 0.640625.
class SdlInputFeedFingerFrameTest : public SdlInputFeedFrameTest {
 protected:
  // These sizes make the frame's edges exact binary fractions, 368 / 1024 = 0.359375, so a finger
  // can be put right on the edge and compared without a tolerance.
  SdlInputFeedFingerFrameTest() : SdlInputFeedFrameTest(1024, 512) {}
};

TEST_F(SdlInputFeedFingerFrameTest, FingersMapThroughTheFrameAndTheBarsAreNotTheGames) {
  ASSERT_EQ(feed.Frame(), (ScreenFrame{368, 0, 288, 512}));
  // 0.2 of 1024 is 204.8, short of the frame's start at 368.
  feed.Handle(Finger(SDL_FINGERDOWN, 1, 0.2f, 0.5f));  // the left bar
  feed.BeginFrame();
  EXPECT_EQ(feed.TouchCount(), 0u);
  EXPECT_FALSE(feed.Button(0).down);
  feed.Handle(Finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f));      // slid onto the frame: still not ours
  feed.Handle(Finger(SDL_FINGERDOWN, 2, 0.359375f, 0.25f));  // on the frame's left edge
  feed.BeginFrame();
  ASSERT_EQ(feed.TouchCount(), 1u);
  EXPECT_EQ(feed.TouchAt(0).fingerId, 2);
  // x is 368 - 368 = 0, and a quarter of 512 from the top leaves 384.
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(0, 384));
  EXPECT_TRUE(feed.Button(0).down) << "the first finger on the frame is the pointer";
  // Lifting finger 1 makes no touch, but it ends the feed's memory of that id as a bar finger,
  // which the last part of the test relies on.
  feed.Handle(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  feed.Handle(Finger(SDL_FINGERMOTION, 2, 0.9f, 0.0f));  // onto the right bar, at the top
  feed.BeginFrame();
  ASSERT_EQ(feed.TouchCount(), 1u) << "the bar finger's lift is no touch of the game";
  // 0.9 of 1024 is 921.6, beyond the right edge, so x is held to the width of 288.
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(288, 512));
  EXPECT_EQ(feed.Position(), Vec2(288, 512));
  feed.Handle(Finger(SDL_FINGERUP, 2, 0.9f, 0.0f));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).up);
  EXPECT_EQ(feed.TouchAt(0).phase, TouchPhase::Ended);
  feed.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));  // the same id again, now on the frame
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down) << "a lifted bar finger is forgotten";
  // 0.5 of 1024 less 368 is 144, and half of 512 is 256.
  EXPECT_EQ(feed.Position(), Vec2(144, 256));
}

TEST(SdlInputFeedFrameDensityTest, HighDensityWindowsFitTheFrameInPixels) {
  SdlInputFeed feed;
  // Set before the size is known; the frame must be fitted again when the size arrives.
  feed.SetFrameAspect(kPortraitAspect);
  feed.SetWindowSize(640, 360, 1280, 720);
  EXPECT_EQ(feed.Frame(), (ScreenFrame{437, 0, 405, 720}));
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 180));
  feed.BeginFrame();
  // Points {320, 180} are pixels {640, 360}, and 640 - 437 = 203.
  EXPECT_EQ(feed.Position(), Vec2(203, 360));
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 217, 180));  // pixels 434, 435
  feed.BeginFrame();
  // Doubled, point 217 starts at pixel 434, still left of the frame's first column at 437.
  EXPECT_FALSE(feed.Button(1).down);
}

TEST_F(SdlInputFeedTest, LosingTheFocusReleasesWhatIsHeld) {
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_DOWN));
  feed.BeginFrame();
  // Comes down while the mouse holds button 0, so a mouse button, a key and a finger are all down
  // when the focus goes.
  feed.Handle(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  // The releases wait for BeginFrame like other input, and then show as normal up edges and an
  // Ended touch.
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).up);
  ASSERT_EQ(feed.TouchCount(), 1u);
  EXPECT_EQ(feed.TouchAt(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(feed.KeyState(Key::DownArrow).up);
  EXPECT_FALSE(feed.Button(1).up) << "a button that was not held is not released";
}

TEST_F(SdlInputFeedTest, EventsItDoesNotUseAreLeftAlone) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(feed.Handle(quit));
  // A window event alone is not enough to be used; its kind has to matter to the feed.
  EXPECT_FALSE(feed.Handle(WindowEvent(SDL_WINDOWEVENT_EXPOSED)));
}

// Reads the pointer in Update, after the platform handed events over before the frame.
class TapCounter : public Component {
 public:
  void Update() override {
    // PointerDown is true just in the frame of the press, so a hold over several frames counts
    // once.
    if (InputSystem::Of(GetWorld()).PointerDown()) ++taps;
  }
  int taps = 0;
};

TEST(SdlInputFeedWorldTest, EventsHandedOverBeforeAStepAreThatFramesInput) {
  World world;
  // The input system owns the feed; the reference stays for handing events to it, as a window loop
  // would.
  auto& feed = InputSystem::Of(world).SetFeed(std::make_unique<SdlInputFeed>(320, 480));
  auto& counter = world.CreateNode("counter").AddComponent<TapCounter>();
  for (int frame = 0; frame < 6; ++frame) {
    // Events go in before Step, so the Update inside that Step sees them. Presses in frames 0, 2
    // and 4, with releases between them, make three taps.
    if (frame % 2 == 0) feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    if (frame % 2 == 1) feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5));
    world.Step(1.0f / 60.0f);
  }
  EXPECT_EQ(counter.taps, 3);
}

}  // namespace
}  // namespace engine
