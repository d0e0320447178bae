// The real window under a virtual X server: its events reach the SDL input feed (so the game
// and the UI read the pointer and keys in drawable pixels) and become the pause state, and the
// loop draws frames that read back as what the camera clears to.

#include "engine/platform/window.h"

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/run_loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#include "tests/support/screenshot_picture.h"

namespace engine {

void PrintTo(const ScreenFrame& frame, std::ostream* out) {
  *out << "frame at " << frame.x << "," << frame.y << " of " << frame.width << "x" << frame.height;
}

namespace test {
namespace {

// Pictures go to names of this process's own: two builds' suites may run on one machine at once.
std::filesystem::path TempPicture(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         fmt::format("washer_{}_{}.png", name, static_cast<long>(getpid()));
}

class PauseProbe final : public Component {
 public:
  std::vector<bool> seen;
  void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(int width = 540, int height = 960) : _openWidth(width), _openHeight(height) {}

  void SetUp() override {
    auto opened = Window::Open({"washer test", _openWidth, _openHeight, false});
    ASSERT_TRUE(opened.ok()) << opened.error();
    window = std::move(opened.value());
    windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    // Wired as the game does it, except that the feed learns the window's size from the events.
    auto& feed = InputSystem::Of(world).SetFeed(std::make_unique<SdlInputFeed>());
    feed.SetFrameAspect(window->Aspect());
    sdlFeed = &feed;
    window->SetEventListener([&feed](const SDL_Event& event) { feed.Handle(event); });
    probe = &world.CreateNode("Probe").AddComponent<PauseProbe>();
    Frame();  // whatever the X server says on mapping the window
    probe->seen.clear();
  }
  bool Poll() { return window->PollEvents(world); }
  // The events since the last frame, then a frame that reads them.
  void Frame() {
    Poll();
    world.Step(1.0f / 60.0f);
  }
  InputSystem& Input() { return InputSystem::Of(world); }
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void PushWindow(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    Push(event);
  }
  void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) const {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    Push(event);
  }
  void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) const {
    SDL_Event event{};
    event.type = type;
    event.tfinger.windowID = windowId;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    Push(event);
  }
  static void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    Push(event);
  }

  LogCapture logs;
  World world;
  std::unique_ptr<Window> window;
  Uint32 windowId = 0;
  PauseProbe* probe = nullptr;
  SdlInputFeed* sdlFeed = nullptr;

 private:
  int _openWidth;
  int _openHeight;
};

// A display that does not answer is an error, not a window drawn off screen where nobody sees
// it (SDL's fallback, which also never takes a new window size).
TEST(WindowOpenTest, ADisplayThatDoesNotAnswerIsAnErrorNamingIt) {
  const char* was = std::getenv("DISPLAY");
  const std::string saved = was ? was : "";
  ASSERT_EQ(setenv("DISPLAY", ":9999", 1), 0);
  auto opened = Window::Open({"washer test", 540, 960, false});
  if (was) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  ASSERT_FALSE(opened.ok()) << "opened with the video driver " << SDL_GetCurrentVideoDriver();
  EXPECT_NE(opened.error().find("no display answered (DISPLAY=:9999)"), std::string::npos)
      << opened.error();
}

// The test's own X server holds a cookie of its own: without it the server turns the window
// away, which is told apart from no display at all.
TEST(WindowOpenTest, ADisplayThatRefusesTheConnectionIsReportedAsRefused) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr) << "run under the test's X server";
  const char* was = std::getenv("XAUTHORITY");
  const std::string saved = was ? was : "";
  ASSERT_EQ(setenv("XAUTHORITY", "/nonexistent/washer-test-xauthority", 1), 0);
  auto opened = Window::Open({"washer test", 540, 960, false});
  if (was) {
    setenv("XAUTHORITY", saved.c_str(), 1);
  } else {
    unsetenv("XAUTHORITY");
  }
  ASSERT_FALSE(opened.ok()) << "opened with the video driver " << SDL_GetCurrentVideoDriver();
  EXPECT_NE(opened.error().find(std::string("the display ") + display + " refused the connection"),
            std::string::npos)
      << opened.error();
}

TEST_F(WindowTest, OpensAPortraitDrawableWithAContext) {
  EXPECT_EQ(window->DrawableWidth(), 540);
  EXPECT_EQ(window->DrawableHeight(), 960);
  EXPECT_NE(window->Backend(), nullptr);
}

TEST_F(WindowTest, FocusLossAndReturnPauseAndResumeTheApplication) {
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  Poll();
  EXPECT_EQ(probe->seen, (std::vector<bool>{true})) << "told once per change";
  EXPECT_TRUE(world.ApplicationPaused());
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  Poll();
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(world.ApplicationPaused());
}

// A hidden page pauses the loop: the application pauses as on a focus loss (once, also when
// the focus goes too), and the time it stayed hidden is not stepped when it shows again.
TEST_F(WindowTest, APausedLoopResumesWithoutSteppingThePausedTime) {
  FrameLoop loop(world, *window, {});
  ASSERT_TRUE(loop.Frame());
  loop.Pause();
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  Poll();
  EXPECT_EQ(probe->seen, (std::vector<bool>{true}));
  SDL_Delay(600);  // hidden
  loop.Resume();
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
  ASSERT_TRUE(loop.Frame());
  // Not the 0.6 s (which the world would cut to its longest step, 1/3 s): only the moments
  // between Resume and the frame.
  EXPECT_LT(world.GetTime().UnscaledDelta(), 0.1f);
}

TEST_F(WindowTest, MouseIsThePointerInPixelsFromTheBottomLeft) {
  PushMouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_TRUE(Input().PointerHeld());
  EXPECT_EQ(Input().PointerPosition(), Vec2(100, 760));
  Frame();
  EXPECT_FALSE(Input().PointerDown()) << "down lasts one frame";
  EXPECT_TRUE(Input().PointerHeld());
  PushMouse(SDL_MOUSEBUTTONUP, 110, 210);
  Frame();
  EXPECT_TRUE(Input().PointerUp());
  EXPECT_FALSE(Input().PointerHeld());
  PushMouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  PushMouse(SDL_MOUSEBUTTONUP, 5, 5);
  Frame();
  EXPECT_TRUE(Input().PointerDown() && Input().PointerUp() && !Input().PointerHeld())
      << "a tap within one frame";
}

TEST_F(WindowTest, FirstFingerIsThePointerAndOtherFingersAreIgnored) {
  PushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
  PushMouse(SDL_MOUSEBUTTONDOWN, 500, 900, SDL_TOUCH_MOUSEID);  // SDL's copy of the touch
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_EQ(Input().PointerPosition(), Vec2(135, 720));
  PushFinger(SDL_FINGERUP, 8, 0.9f, 0.9f);
  Frame();
  EXPECT_TRUE(Input().PointerHeld()) << "the second finger's release is not the pointer's";
  PushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  PushFinger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  Frame();
  EXPECT_TRUE(Input().PointerUp());
  EXPECT_EQ(Input().PointerPosition(), Vec2(270, 480));
}

TEST_F(WindowTest, ArrowKeysGoDownStayHeldAndComeUp) {
  PushKey(SDL_KEYDOWN, SDLK_LEFT);
  PushKey(SDL_KEYDOWN, SDLK_a);
  Frame();
  EXPECT_TRUE(Input().KeyDown(Key::LeftArrow));
  PushKey(SDL_KEYDOWN, SDLK_LEFT, 1);  // key repeat is no new press
  Frame();
  EXPECT_FALSE(Input().KeyDown(Key::LeftArrow));
  EXPECT_TRUE(Input().KeyHeld(Key::LeftArrow));
  PushKey(SDL_KEYUP, SDLK_LEFT);
  Frame();
  EXPECT_TRUE(Input().KeyUp(Key::LeftArrow));
  EXPECT_FALSE(Input().KeyHeld(Key::LeftArrow));
}

TEST_F(WindowTest, AClickOnAButtonIsTheUisAndAClickElsewhereTheGames) {
  RenderSystem::Of(world).SetViewportSize(window->DrawableWidth(), window->DrawableHeight());
  Node& canvas = world.CreateNode("Canvas");
  canvas.AddComponent<Canvas>();
  Node& node = world.CreateNode("Button", &canvas);
  node.AddComponent<RectTransform>().SetSizeDelta({200, 200});  // window points 220..320 x 430..530
  node.AddComponent<Image>();
  int clicks = 0;
  node.AddComponent<Button>().onClick.Add([&clicks] { ++clicks; });

  PushMouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_TRUE(Input().PointerTakenByUi());
  PushMouse(SDL_MOUSEBUTTONUP, 270, 480);
  Frame();
  EXPECT_TRUE(Input().PointerTakenByUi());
  EXPECT_EQ(clicks, 1);

  PushMouse(SDL_MOUSEBUTTONDOWN, 20, 20);
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_FALSE(Input().PointerTakenByUi());
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, EveryEventAlsoReachesTheListener) {
  std::vector<Uint32> heard;
  window->SetEventListener([&](const SDL_Event& event) { heard.push_back(event.type); });
  PushKey(SDL_KEYDOWN, SDLK_a);
  PushMouse(SDL_MOUSEBUTTONDOWN, 1, 1);
  Poll();
  EXPECT_EQ(heard, (std::vector<Uint32>{SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN}));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  const auto before = world.GetTime().FrameCount();
  auto ran = RunLoop(world, *window, {});
  EXPECT_TRUE(ran.ok());
  EXPECT_EQ(world.GetTime().FrameCount(), before);
}

TEST_F(WindowTest, LoopDrawsTheCameraViewAndTheOverlayIntoTheScreenshot) {
  Node& cameraNode = world.CreateNode("Camera");
  cameraNode.SetLocalPosition({0, 0, -10});
  cameraNode.AddComponent<Camera>().backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
  Node& canvas = world.CreateNode("Canvas");
  canvas.AddComponent<Canvas>();
  Node& box = world.CreateNode("Box", &canvas);
  auto& rect = box.AddComponent<RectTransform>();
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetPivot({0, 0});
  rect.SetSizeDelta({200, 200});  // bottom-left 100 x 100 pixels
  box.AddComponent<Image>().SetColor({1, 1, 0, 1});

  std::filesystem::path path = TempPicture("window_test");
  const auto before = world.GetTime().FrameCount();
  LoopOptions loop;
  loop.frames = 3;
  loop.fixedStep = true;
  loop.screenshot = path;
  auto ran = RunLoop(world, *window, loop);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(world.GetTime().FrameCount(), before + 3);
  {
    const ScreenshotPicture picture(path);
    ASSERT_TRUE(picture.Loaded()) << path << ": " << stbi_failure_reason();
    EXPECT_EQ(picture.Width(), 540);
    EXPECT_EQ(picture.At(270, 100), (std::array<int, 3>{51, 102, 153}));
    EXPECT_EQ(picture.At(50, 910), (std::array<int, 3>{255, 255, 0}));
  }
  std::filesystem::remove(path);
}

std::array<int, 3> Bytes(const Color& color) {
  return {ChannelToByte(color.r), ChannelToByte(color.g), ChannelToByte(color.b)};
}

// A window of another shape than the game's: the game keeps its portrait frame in the middle.
class FramedWindowTest : public WindowTest, public ::testing::WithParamInterface<ScreenFrame> {
 protected:
  // The window's size is the parameter's frame plus the bars around it.
  FramedWindowTest() : WindowTest(WindowWidth(), WindowHeight()) {}
  static int WindowWidth() { return GetParam().width + 2 * GetParam().x; }
  static int WindowHeight() { return GetParam().height + 2 * GetParam().y; }

  // A camera clearing to a plain colour and two boxes anchored to the screen's bottom-left and
  // top-right corners, drawn for a few frames; the frame's and the window's pictures.
  void DrawCornerBoxes() {
    Node& cameraNode = world.CreateNode("Camera");
    cameraNode.SetLocalPosition({0, 0, -10});
    cameraNode.AddComponent<Camera>().backgroundColor = kSky;
    Node& canvas = world.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    auto corner = [this, &canvas](const char* name, Vec2 anchor, const Color& color) {
      Node& box = world.CreateNode(name, &canvas);
      auto& rect = box.AddComponent<RectTransform>();
      rect.SetAnchors(anchor, anchor);
      rect.SetPivot(anchor);
      rect.SetSizeDelta({40, 40});  // 15 to 20 pixels on these frames (scaled to their width)
      box.AddComponent<Image>().SetColor(color);
    };
    corner("BottomLeft", {0, 0}, {1, 1, 0, 1});
    corner("TopRight", {1, 1}, {1, 0, 1, 1});
    LoopOptions loop;
    loop.frames = 3;
    loop.fixedStep = true;
    loop.screenshot = framePath;
    loop.windowScreenshot = windowPath;
    auto ran = RunLoop(world, *window, loop);
    ASSERT_TRUE(ran.ok()) << ran.error();
  }
  void TearDown() override {
    std::filesystem::remove(framePath);
    std::filesystem::remove(windowPath);
  }

  static constexpr Color kSky{0.2f, 0.4f, 0.6f, 1.0f};
  std::filesystem::path framePath = TempPicture("window_frame_test");
  std::filesystem::path windowPath = TempPicture("window_whole_test");
};

TEST_P(FramedWindowTest, TheGameIsDrawnInItsFrameAndTheRestIsBars) {
  const ScreenFrame expected = GetParam();
  ASSERT_EQ(window->DrawableWidth(), WindowWidth()) << "the display gave another size";
  ASSERT_EQ(window->DrawableHeight(), WindowHeight());
  EXPECT_EQ(window->Frame(), expected);
  DrawCornerBoxes();
  EXPECT_EQ(RenderSystem::Of(world).ViewportWidth(), expected.width) << "the game's screen";
  EXPECT_EQ(RenderSystem::Of(world).ViewportHeight(), expected.height);

  const ScreenshotPicture whole(windowPath);
  const ScreenshotPicture frame(framePath);
  ASSERT_TRUE(whole.Loaded()) << windowPath << ": " << stbi_failure_reason();
  ASSERT_TRUE(frame.Loaded()) << framePath << ": " << stbi_failure_reason();
  ASSERT_EQ(whole.Width(), WindowWidth());
  ASSERT_EQ(whole.Height(), WindowHeight());
  ASSERT_EQ(frame.Width(), expected.width) << "--screenshot pictures the frame";
  ASSERT_EQ(frame.Height(), expected.height);

  const std::array<int, 3> bars = Bytes(WindowSettings{}.barColor);
  const int top = WindowHeight() - expected.y - expected.height;  // the frame's top row
  int barPixels = 0;
  int wrong = 0;
  int differ = 0;
  for (int y = 0; y < whole.Height(); ++y) {
    for (int x = 0; x < whole.Width(); ++x) {
      const bool inFrame = x >= expected.x && x < expected.x + expected.width && y >= top &&
                           y < top + expected.height;
      if (!inFrame) {
        ++barPixels;
        if (whole.At(x, y) != bars) ++wrong;
      } else if (whole.At(x, y) != frame.At(x - expected.x, y - top)) {
        ++differ;
      }
    }
  }
  EXPECT_EQ(barPixels > 0, expected.x > 0 || expected.y > 0);
  EXPECT_EQ(wrong, 0) << "bar pixels not of the bars' colour";
  EXPECT_EQ(differ, 0) << "the frame's picture is the window's middle";

  // The UI is laid out on the frame: its corners are the frame's, not the window's.
  const int w = expected.width;
  const int h = expected.height;
  EXPECT_EQ(frame.At(w / 2, h / 2), Bytes(kSky));
  EXPECT_EQ(frame.At(5, h - 5), (std::array<int, 3>{255, 255, 0})) << "bottom-left box";
  EXPECT_EQ(frame.At(10, h - 10), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(frame.At(45, h - 5), Bytes(kSky));
  EXPECT_EQ(frame.At(w - 5, 5), (std::array<int, 3>{255, 0, 255})) << "top-right box";
  EXPECT_EQ(frame.At(w - 45, 5), Bytes(kSky));
  EXPECT_EQ(frame.At(0, 0), Bytes(kSky)) << "the sky reaches the frame's corner";
  EXPECT_EQ(frame.At(w - 1, h - 1), Bytes(kSky));
}

// {x, y, width, height} of the frame; the window is the frame with bars of x and y each side.
INSTANTIATE_TEST_SUITE_P(Shapes, FramedWindowTest,
                         ::testing::Values(ScreenFrame{437, 0, 405, 720},  // 1280x720
                                           ScreenFrame{0, 120, 540, 960},  // 540x1200
                                           ScreenFrame{0, 0, 540, 960}));  // no bars

// A wide window: a click on the bars is not the game's; one in the frame is in its pixels.
class WideWindowTest : public WindowTest {
 protected:
  WideWindowTest() : WindowTest(1280, 720) {}
};

TEST_F(WideWindowTest, AClickOnTheBarsIsNoTapAndOneInTheFrameIsInFramePixels) {
  PushMouse(SDL_MOUSEBUTTONDOWN, 200, 360);
  Frame();
  EXPECT_FALSE(Input().PointerDown());
  PushMouse(SDL_MOUSEBUTTONUP, 640, 360);
  Frame();
  EXPECT_FALSE(Input().PointerUp());
  PushMouse(SDL_MOUSEBUTTONDOWN, 437, 719);
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_EQ(Input().PointerPosition(), Vec2(0, 1)) << "the frame's bottom-left pixel";
  PushMouse(SDL_MOUSEBUTTONUP, 1100, 100);
  Frame();
  EXPECT_TRUE(Input().PointerUp()) << "released over the bars, still released";
  EXPECT_EQ(Input().PointerPosition(), Vec2(405, 620));
  PushFinger(SDL_FINGERDOWN, 3, 0.1f, 0.5f);
  Frame();
  EXPECT_FALSE(Input().PointerDown()) << "a finger on the bars";
  PushFinger(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_EQ(Input().PointerPosition(), Vec2(203, 360));
}

TEST_F(WideWindowTest, AResizedWindowIsFittedAgainAtOnce) {
  SDL_Window* sdlWindow = SDL_GetWindowFromID(windowId);
  ASSERT_NE(sdlWindow, nullptr);
  SDL_SetWindowSize(sdlWindow, 540, 1200);
  // The X server answers in its own time; the size is there once its event is.
  for (int tries = 0; tries < 200 && sdlFeed->PixelsHeight() != 1200; ++tries) {
    SDL_Delay(10);
    Poll();
  }
  ASSERT_EQ(window->DrawableHeight(), 1200) << "the display kept the size";
  Node& cameraNode = world.CreateNode("Camera");
  cameraNode.SetLocalPosition({0, 0, -10});
  const Color sky{0.2f, 0.4f, 0.6f, 1.0f};
  cameraNode.AddComponent<Camera>().backgroundColor = sky;
  const std::filesystem::path path = TempPicture("window_resized_test");
  // Mesa's software GL takes the window's new size for its buffer at a buffer swap, so the
  // first frame after a resize is still drawn at the old size; the one after is the new one.
  LoopOptions loop;
  loop.frames = 2;
  loop.fixedStep = true;
  loop.windowScreenshot = path;
  auto ran = RunLoop(world, *window, loop);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(RenderSystem::Of(world).ViewportWidth(), 540) << "the next frame is fitted";
  EXPECT_EQ(RenderSystem::Of(world).ViewportHeight(), 960);
  {
    const ScreenshotPicture whole(path);
    ASSERT_TRUE(whole.Loaded()) << path << ": " << stbi_failure_reason();
    EXPECT_EQ(whole.Width(), 540);
    EXPECT_EQ(whole.Height(), 1200);
    const std::array<int, 3> bars = Bytes(WindowSettings{}.barColor);
    EXPECT_EQ(whole.At(270, 60), bars) << "the top bar";
    EXPECT_EQ(whole.At(539, 1199), bars) << "the bottom bar";
    EXPECT_EQ(whole.At(270, 600), Bytes(sky));
    EXPECT_EQ(whole.At(0, 120), Bytes(sky)) << "the frame's top-left pixel";
  }
  std::filesystem::remove(path);
  EXPECT_EQ(sdlFeed->Frame(), (ScreenFrame{0, 120, 540, 960})) << "the pointer follows";
  PushMouse(SDL_MOUSEBUTTONDOWN, 270, 100);  // the top bar
  PushMouse(SDL_MOUSEBUTTONDOWN, 270, 600, 0);
  Frame();
  EXPECT_TRUE(Input().PointerDown());
  EXPECT_EQ(Input().PointerPosition(), Vec2(270, 480));
}

}  // namespace
}  // namespace test
}  // namespace engine
