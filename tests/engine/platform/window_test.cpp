// The real window under a virtual X server: its events reach the SDL input feed (so the game
// and the UI read the pointer and keys in drawable pixels) and become the pause state, and the
// loop draws frames that read back as what the camera clears to.

#include "engine/platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/run_loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine::test {
namespace {

class PauseProbe final : public Component {
 public:
  std::vector<bool> seen;
  void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Window::Open({"washer test", 540, 960, false});
    ASSERT_TRUE(opened.ok()) << opened.error();
    window = std::move(opened.value());
    windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    // Wired as the game does it, except that the feed learns the window's size from the events.
    auto& feed = InputSystem::Of(world).SetFeed(std::make_unique<SdlInputFeed>());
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
};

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

  std::filesystem::path path = std::filesystem::temp_directory_path() / "washer_window_test.png";
  const auto before = world.GetTime().FrameCount();
  LoopOptions loop;
  loop.frames = 3;
  loop.fixedStep = true;
  loop.screenshot = path;
  auto ran = RunLoop(world, *window, loop);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(world.GetTime().FrameCount(), before + 3);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  auto at = [&](int x, int y) {  // y from the top, as stored
    const stbi_uc* p =
        pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(width, 540);
  EXPECT_EQ(at(270, 100), (std::array<int, 3>{51, 102, 153}));
  EXPECT_EQ(at(50, 910), (std::array<int, 3>{255, 255, 0}));
  stbi_image_free(pixels);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine::test
