// The window's input step: presses go to the UI first, which takes the ones on its buttons.

#include "engine/platform/platform_input.h"

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui.h"

namespace engine::test {
namespace {

// Drives the window's input step with hand-made frames over a world that holds a canvas and one
// button. Each test goes through PlatformInput: SetFrame stores the input, then a world step lets
// the UI claim it, and only after that step are the pointer and keys read. The click counter shows
// whether the button fired.
class PlatformInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderSystem::Of(world).SetViewportSize(540, 960);
    Node& canvas = world.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    Node& node = world.CreateNode("Restart", &canvas);
    // 200 canvas units come out as 100 pixels at this viewport, centred on 270, 480.
    node.AddComponent<RectTransform>().SetSizeDelta({200, 200});  // screen pixels 220..320 x 430..530
    node.AddComponent<Image>();
    node.AddComponent<Button>().onClick.Add([this] { ++clicks; });
  }
  // One frame with the pointer at a screen pixel.
  const PointerState& Frame(const Vec2& at, bool down, bool held, bool up) {
    PlatformInput& input = PlatformInput::Of(world);
    input.SetFrame({at, down, held, up, false}, {});
    world.Step(1.0f / 60.0f);
    return input.Pointer();
  }
  World world;
  int clicks = 0;
};

TEST_F(PlatformInputTest, PressOnAButtonIsTheUisFromDownToUp) {
  const Vec2 onButton(270, 480);
  EXPECT_TRUE(Frame(onButton, true, true, false).consumedByUi);
  // No new press comes in this frame, so the claim must be remembered from the frame before.
  EXPECT_TRUE(Frame(onButton, false, true, false).consumedByUi);
  EXPECT_TRUE(Frame(onButton, false, false, true).consumedByUi);
  EXPECT_EQ(clicks, 1);
  // The pointer still rests on the button; hovering without a press claims nothing.
  EXPECT_FALSE(Frame(onButton, false, false, false).consumedByUi);
}

TEST_F(PlatformInputTest, PressElsewhereIsTheGamesTap) {
  const Vec2 away(20, 20);
  const PointerState& state = Frame(away, true, true, false);
  EXPECT_TRUE(state.down);
  EXPECT_FALSE(state.consumedByUi);
  EXPECT_FALSE(Frame(away, false, false, true).consumedByUi);
  EXPECT_EQ(clicks, 0);
}

TEST_F(PlatformInputTest, ArrowKeysAreKeptForTheFrame) {
  ArrowKeys keys;
  keys.down[static_cast<size_t>(ArrowKey::Left)] = true;
  keys.held[static_cast<size_t>(ArrowKey::Left)] = true;
  PlatformInput::Of(world).SetFrame({}, keys);
  // The step comes before the reads, so keys dropped during a step would fail here.
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(PlatformInput::Of(world).Keys().Down(ArrowKey::Left));
  EXPECT_FALSE(PlatformInput::Of(world).Keys().Held(ArrowKey::Right));
}

}  // namespace
}  // namespace engine::test
