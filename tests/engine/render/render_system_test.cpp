// The frame's draw list: one instanced draw call per mesh, what is not live is not drawn.

#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <map>

#include "render_test_support.h"

namespace engine::test {
namespace {

class RenderSystemTest : public RenderTest {
 protected:
  // The base SetUp comes first because it sets the asset folder and empties the material cache.
  // The camera's place at z = -10 is also the eye position that the lighting test expects.
  void SetUp() override {
    RenderTest::SetUp();
    backend = std::make_shared<NullBackend>();
    RenderSystem::Of(world).SetBackend(backend);
    world.CreateNode("Camera").AddComponent<Camera>().GetNode().SetLocalPosition({0, 0, -10});
  }
  // Stepping the world also draws it, so the numbers describe the frame just finished. Changes
  // made to the scene before the call are included.
  const FrameStats& Frame() {
    world.Step(1.0f / 60.0f);
    return backend->Stats();
  }
  std::shared_ptr<NullBackend> backend;
};

TEST_F(RenderSystemTest, SortsByMeshSoEachMeshIsOneDrawCall) {
  const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Box, MeshShape::Torus};
  for (int i = 0; i < 40; ++i) {
    // The shapes come out as 20 boxes, 10 spheres and 10 tori, with both materials spread over
    // them. Three draw calls for 40 instances therefore mean that a different material does not
    // split a mesh's batch.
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
  // Destroy only marks the node, so the renderer goes away during the step inside Frame().
  world.Destroy(destroyed.GetNode());
  EXPECT_EQ(Frame().instances, 1) << "deferred destruction runs before the frame is drawn";
  EXPECT_EQ(RenderSystem::Of(world).DrawableCount(), 1u);
  shown.SetEnabled(false);
  EXPECT_EQ(Frame().drawCalls, 0);
}

TEST_F(RenderSystemTest, NoCameraClearsAndDrawsNothing) {
  AddRenderer("R", MeshShape::Box, "Red");
  // Removed at once, so the next frame already runs without a camera. The renderer is there so
  // that something could have been drawn.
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
  // The light's colour is scaled by its intensity: white at 0.5 gives 0.5 in each channel.
  EXPECT_FLOAT_EQ(lighting.light.r, 0.5f);
  light.SetEnabled(false);
  EXPECT_NE(RenderSystem::Of(world).CurrentLighting().direction.y, -1.0f)
      << "back to the default light";
}

TEST_F(RenderSystemTest, SecondLightFillsAndTheEyeIsTheCamera) {
  // Order of creation matters here: this light becomes the main one, the next one fills, and the
  // third has to wait until one of them drops out.
  world.CreateNode("Key").AddComponent<Light>();
  Node& fillNode = world.CreateNode("Fill");
  fillNode.SetLocalEulerAngles({0, 90, 0});  // along +x
  Light& fill = fillNode.AddComponent<Light>();
  fill.color = Color::White();
  fill.intensity = 0.25f;
  Light& third = world.CreateNode("Third").AddComponent<Light>();
  // A strong intensity makes it obvious if this light is counted too early: the fill would not be
  // 0.25.
  third.intensity = 5.0f;
  Lighting lighting = RenderSystem::Of(world).CurrentLighting();
  EXPECT_NEAR(lighting.fillDirection.x, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(lighting.fill.g, 0.25f) << "the third light does not count";
  EXPECT_EQ(lighting.eye, Vec3(0, 0, -10));
  fill.SetEnabled(false);
  // The third light keeps its default colour, whose green is 0.96, so at intensity 5 the fill's
  // green is 4.8.
  EXPECT_FLOAT_EQ(RenderSystem::Of(world).CurrentLighting().fill.g, 5.0f * 0.96f)
      << "the next active light fills in";
  third.GetNode().SetActive(false);
  EXPECT_EQ(RenderSystem::Of(world).CurrentLighting().fill, Color::Black()) << "one light: no fill";
}

TEST_F(RenderSystemTest, BackgroundFadesToItsBottomColourOnlyWhenOneIsSet) {
  AddRenderer("R", MeshShape::Box, "Red");
  Camera& camera = *Camera::Main(world);
  camera.backgroundColor = Color::Blue();
  Frame();
  // Until a bottom colour is set the backend receives the background colour for both ends, which
  // gives an even background.
  EXPECT_EQ(backend->LastBottomColor(), Color::Blue()) << "no bottom colour: one colour";
  camera.backgroundBottomColor = Color::White();
  Frame();
  EXPECT_EQ(backend->LastClearColor(), Color::Blue());
  EXPECT_EQ(backend->LastBottomColor(), Color::White());
}

// Shadows fall on the highest receiver under a caster's centre, shrinking and fading with height.
TEST_F(RenderSystemTest, BlobShadowsLieOnTheGroundUnderTheirCasters) {
  // Scaled to 10 by 1 by 3 around y = -0.5, the ground has its top at y = 0 and reaches from x =
  // -5 to 5.
  MeshRenderer& low =
      AddRenderer("Ground", MeshShape::Box, "Blue", {0, -0.5f, 0}, R"("receiveShadows": true)");
  low.GetNode().SetLocalScale({10, 1, 3});
  MeshRenderer& step =
      AddRenderer("Step", MeshShape::Box, "Blue", {4, 0.5f, 0}, R"("receiveShadows": true)");
  step.GetNode().SetLocalScale({2, 1, 3});  // top at y = 1 over x in [3, 5]
  // Its underside is at y = 7.5, above every caster, so a search that took the highest receiver
  // without regard to the caster's height would put the shadows up here.
  AddRenderer("Ceiling", MeshShape::Box, "Blue", {0, 8, 0}, R"("receiveShadows": true)")
      .GetNode()
      .SetLocalScale({10, 1, 3});
  const std::string casts = R"("shadowRadius": 0.8)";
  // The sphere's lowest point is at y = 0 and touches the ground, so this shadow has the full
  // radius and strength that the others are compared with.
  AddRenderer("Resting", MeshShape::Sphere, "Red", {-2, 0.5f, 0}, casts);
  AddRenderer("High", MeshShape::Sphere, "Red", {0, 3.5f, 0}, casts);
  AddRenderer("OnStep", MeshShape::Sphere, "Red", {4, 2, 0}, casts);
  // At x = 7 the centre is past both the ground and the step, so no receiver lies below it.
  AddRenderer("OverTheGap", MeshShape::Sphere, "Red", {7, 2, 0}, casts);
  AddRenderer("TooHigh", MeshShape::Sphere, "Red", {-3, 7, 0}, casts);
  AddRenderer("NoShadow", MeshShape::Sphere, "Red", {1, 0.5f, 0});

  EXPECT_EQ(Frame().shadows, 3);
  std::map<float, BlobShadow> byX;
  // The casters stand at different x values and a shadow keeps its caster's x, so x serves as the
  // key. -2, 0 and 4 are exact as floats, which the lookups below need.
  for (const BlobShadow& s : backend->LastShadows()) byX[s.centre.x] = s;
  ASSERT_EQ(byX.size(), 3u);
  const BlobShadow& resting = byX.at(-2.0f);
  const BlobShadow& high = byX.at(0.0f);
  const BlobShadow& onStep = byX.at(4.0f);
  EXPECT_NEAR(resting.centre.y, 0.0f, 0.05f);
  EXPECT_NEAR(onStep.centre.y, 1.0f, 0.05f) << "on the step, not the ground below it";
  EXPECT_FLOAT_EQ(resting.radius, 0.8f);
  EXPECT_FLOAT_EQ(resting.strength, RenderSystem::kShadowStrength);
  EXPECT_LT(high.radius, resting.radius);
  EXPECT_LT(high.strength, resting.strength);
  EXPECT_GT(high.strength, 0.0f);
}

TEST_F(RenderSystemTest, InstancesCarryTheNodePose) {
  MeshRenderer& renderer = AddRenderer("R", MeshShape::Box, "Red", {1, 2, 3});
  std::vector<DrawInstance> drawn;
  renderer.CollectDraws({}, drawn);
  ASSERT_EQ(drawn.size(), 1u);
  // The matrix is stored by columns, and the fourth one holds the translation.
  EXPECT_EQ(Vec3(drawn[0].model[3]), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace engine::test
