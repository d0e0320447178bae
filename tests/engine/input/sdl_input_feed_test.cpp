// The SDL feed fed with hand-made SDL events, as the window's event loop
// would hand them over (no window is opened).

#include "engine/input/sdl_input_feed.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.which = which;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event MouseMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.touchId = device;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.repeat = repeat;
  return event;
}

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
  SdlInputFeed feed{100, 50};
};

TEST_F(SdlInputFeedTest, WindowPointsBecomePixelsFromTheBottomLeft) {
  EXPECT_TRUE(feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0)));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
  EXPECT_EQ(feed.Position(), Vec2(10, 50)) << "the top edge of a 50-pixel window";
  feed.Handle(MouseMotion(99, 40));
  feed.BeginFrame();
  EXPECT_EQ(feed.Position(), Vec2(99, 10));
  EXPECT_TRUE(feed.Button(0).held);
  EXPECT_FALSE(feed.Button(0).down);
}

TEST(SdlInputFeedDensityTest, HighDensityWindowsReportDrawablePixels) {
  SdlInputFeed feed;
  feed.SetWindowSize(100, 50, 200, 100);
  feed.Handle(MouseMotion(10, 5));
  feed.Handle(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
  feed.BeginFrame();
  EXPECT_EQ(feed.Position(), Vec2(50, 75)) << "the finger, placed last, moved the pointer";
  ASSERT_EQ(feed.TouchCount(), 1u);
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(50, 75));
  feed.Handle(Finger(SDL_FINGERUP, 1, 0.25f, 0.25f));
  feed.Handle(MouseMotion(10, 5));
  feed.BeginFrame();
  EXPECT_EQ(feed.Position(), Vec2(20, 90));
}

TEST_F(SdlInputFeedTest, EventsWaitForTheNextFrame) {
  feed.BeginFrame();
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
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
  EXPECT_EQ(feed.Position(), Vec2(2, 49));
}

TEST_F(SdlInputFeedTest, MouseButtonsAreNumberedPrimarySecondaryMiddle) {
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
  EXPECT_TRUE(feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_UP, 1)));
  feed.BeginFrame();
  EXPECT_FALSE(feed.KeyState(Key::UpArrow).down);
  EXPECT_TRUE(feed.KeyState(Key::UpArrow).held);
  feed.Handle(KeyEvent(SDL_KEYUP, SDLK_UP));
  feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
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
  EXPECT_FALSE(feed.Handle(Finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)));
  feed.BeginFrame();
  ASSERT_EQ(feed.TouchCount(), 1u);
  EXPECT_EQ(feed.TouchAt(0).fingerId, 3);
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(50, 50));
  feed.Handle(Finger(SDL_FINGERMOTION, 3, 1.0f, 1.0f));
  feed.BeginFrame();
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(100, 0));
  EXPECT_EQ(feed.TouchAt(0).phase, TouchPhase::Moved);
}

TEST_F(SdlInputFeedTest, TheFirstFingerDownIsThePrimaryPointer) {
  feed.Handle(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f));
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
  EXPECT_EQ(feed.Position(), Vec2(20, 25));
}

TEST_F(SdlInputFeedTest, MouseCopiesOfTouchesAreIgnored) {
  EXPECT_FALSE(
      feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID)));
  SDL_Event motion = MouseMotion(5, 5);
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
  EXPECT_EQ(feed.Position(), Vec2(0, 400));
}

TEST(SdlInputFeedDensityTest, SizeChangesKeepThePixelDensity) {
  SdlInputFeed feed;
  feed.SetWindowSize(100, 50, 200, 100);
  feed.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 600));
  EXPECT_EQ(feed.PixelsWidth(), 600);
  EXPECT_EQ(feed.PixelsHeight(), 1200);
}

TEST_F(SdlInputFeedTest, LosingTheFocusReleasesWhatIsHeld) {
  feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  feed.Handle(KeyEvent(SDL_KEYDOWN, SDLK_DOWN));
  feed.BeginFrame();
  feed.Handle(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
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
  EXPECT_FALSE(feed.Handle(WindowEvent(SDL_WINDOWEVENT_EXPOSED)));
}

// Reads the pointer in Update, after the platform handed events over before the frame.
class TapCounter : public Component {
 public:
  void Update() override {
    if (InputSystem::Of(GetWorld()).PointerDown()) ++taps;
  }
  int taps = 0;
};

TEST(SdlInputFeedWorldTest, EventsHandedOverBeforeAStepAreThatFramesInput) {
  World world;
  auto& feed = InputSystem::Of(world).SetFeed(std::make_unique<SdlInputFeed>(320, 480));
  auto& counter = world.CreateNode("counter").AddComponent<TapCounter>();
  for (int frame = 0; frame < 6; ++frame) {
    if (frame % 2 == 0) feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    if (frame % 2 == 1) feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5));
    world.Step(1.0f / 60.0f);
  }
  EXPECT_EQ(counter.taps, 3);
}

}  // namespace
}  // namespace engine
