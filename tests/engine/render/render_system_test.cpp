// The frame's draw list: one instanced draw call per mesh, what is not live is not drawn.

#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace engine::test {
namespace {

class RenderSystemTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    backend = std::make_shared<NullBackend>();
    RenderSystem::Of(world).SetBackend(backend);
    world.CreateNode("Camera").AddComponent<Camera>().GetNode().SetLocalPosition({0, 0, -10});
  }
  const FrameStats& Frame() {
    world.Step(1.0f / 60.0f);
    return backend->Stats();
  }
  std::shared_ptr<NullBackend> backend;
};

TEST_F(RenderSystemTest, SortsByMeshSoEachMeshIsOneDrawCall) {
  const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Box, MeshShape::Torus};
  for (int i = 0; i < 40; ++i) {
    AddRenderer(fmt::format("R{}", i), shapes[i % 4], i % 3 == 0 ? "Red" : "Blue");
  }
  const FrameStats& stats = Frame();
  EXPECT_EQ(stats.drawCalls, 3);
  EXPECT_EQ(stats.instances, 40);
}

TEST_F(RenderSystemTest, InactiveDisabledAndDestroyedRenderersAreNotDrawn) {
  MeshRenderer& shown = AddRenderer("Shown", MeshShape::Box, "Red");
  MeshRenderer& disabled = AddRenderer("Disabled", MeshShape::Box, "Red");
  MeshRenderer& hidden = AddRenderer("Hidden", MeshShape::Box, "Red");
  MeshRenderer& destroyed = AddRenderer("Destroyed", MeshShape::Sphere, "Red");
  disabled.SetEnabled(false);
  hidden.GetNode().SetActive(false);
  world.Destroy(destroyed.GetNode());
  EXPECT_EQ(Frame().instances, 1) << "deferred destruction runs before the frame is drawn";
  EXPECT_EQ(RenderSystem::Of(world).DrawableCount(), 1u);
  shown.SetEnabled(false);
  EXPECT_EQ(Frame().drawCalls, 0);
}

TEST_F(RenderSystemTest, NoCameraClearsAndDrawsNothing) {
  AddRenderer("R", MeshShape::Box, "Red");
  world.DestroyImmediate(*world.Find("Camera"));
  EXPECT_EQ(Frame().drawCalls, 0);
  EXPECT_EQ(backend->LastClearColor(), Color::Black());
}

TEST_F(RenderSystemTest, LightComesFromTheFirstActiveLight) {
  Node& sun = world.CreateNode("Sun");
  sun.SetLocalEulerAngles({90, 0, 0});  // straight down
  Light& light = sun.AddComponent<Light>();
  light.color = Color::White();
  light.intensity = 0.5f;
  Lighting lighting = RenderSystem::Of(world).CurrentLighting();
  EXPECT_NEAR(lighting.direction.y, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(lighting.light.r, 0.5f);
  light.SetEnabled(false);
  EXPECT_NE(RenderSystem::Of(world).CurrentLighting().direction.y, -1.0f)
      << "back to the default light";
}

TEST_F(RenderSystemTest, InstancesCarryTheNodePose) {
  MeshRenderer& renderer = AddRenderer("R", MeshShape::Box, "Red", {1, 2, 3});
  std::vector<DrawInstance> drawn;
  renderer.CollectDraws({}, drawn);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Vec3(drawn[0].model[3]), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace engine::test
