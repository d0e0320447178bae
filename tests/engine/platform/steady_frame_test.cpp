// A steady drawn frame allocates nothing: meshes, particles, cloth and a HUD with
// labels, after the first frames have built what they need.

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/fx/fx.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/allocation_counter.h"

namespace engine::test {
namespace {

// Builds a busy scene of props, particles, cloth, an animator and a HUD, warms it up, then counts
// allocations over 30 further steps. The order matters: setup, warm-up and the button press may
// allocate, so they come before the first reading of the counter.
TEST(SteadyFrameTest, DrawingAFrameAllocatesNothing) {
  LogCapture logs;
  World world;
  RenderSystem::Of(world).SetViewportSize(540, 960);
  world.CreateNode("Camera").AddComponent<Camera>().GetNode().SetLocalPosition({0, 0, -10});
  world.CreateNode("Sun").AddComponent<Light>();
  for (int i = 0; i < 50; ++i) {
    auto& renderer = world.CreateNode("Prop").AddComponent<MeshRenderer>();
    // Cycles through eight shape values, so the props mix meshes.
    renderer.SetShape(static_cast<MeshShape>(i % 8));
    if (i % 10 == 0) renderer.material()->SetColor(Color::Red());
  }
  auto& effect = world.CreateNode("Sparks").AddComponent<ParticleSystem>();
  effect.emissionRate = 30.0f;
  // At 30 a second, two seconds of warm-up would emit 60, so the cap of 40 comes into play.
  effect.SetMaxParticles(40);
  world.CreateNode("Towel").AddComponent<Cloth>();
  world.CreateNode("Cat").AddComponent<Animator>();

  Node& canvas = world.CreateNode("Canvas");
  canvas.AddComponent<Canvas>();
  Node& panel = world.CreateNode("Panel", &canvas);
  panel.AddComponent<RectTransform>().SetSizeDelta({600, 300});
  panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
  panel.AddComponent<Image>().SetFillAmount(0.5f);
  panel.AddComponent<Button>();
  Node& label = world.CreateNode("Label", &panel);
  label.AddComponent<RectTransform>().SetSizeDelta({600, 300});
  label.AddComponent<Text>().SetText("<color=#FF0000FF>x3</color> 1,234");

  for (int i = 0; i < 120; ++i)
    world.Step(1.0f / 60.0f);  // the particle pool fills to its steady count
  // Presses the panel's button before counting starts, leaving the pointer held during the
  // measured frames.
  UiSystem::Of(world).HandlePointer({{270, 480}, true, true, false});
  world.Step(1.0f / 60.0f);

  const long before = AllocationCount();
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0);
  // More instances than the 50 props proves that drawing took place; an empty frame would make
  // zero allocations meaningless.
  EXPECT_GT(RenderSystem::Of(world).LastFrameStats().instances, 50);
}

}  // namespace
}  // namespace engine::test
