// Camera projection: the view looks along the node's forward axis with +x to the right.

#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render_test_support.h"

namespace engine::test {
namespace {

// Checks the camera's mapping from world to viewport and screen, the ray back from a screen point,
// and the choice of main camera. The cases share one untagged camera at (0, 1, -10) in a 540 by
// 960 viewport, and their expected numbers follow from that position and shape.
class CameraTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    RenderSystem::Of(world).SetViewportSize(540, 960);
    Node& node = world.CreateNode("Camera");
    node.SetLocalPosition({0, 1, -10});
    camera = &node.AddComponent<Camera>();
  }
  Camera* camera = nullptr;
};

// Viewport x and y run from 0 at the left and bottom to 1 at the right and top. z is the signed
// distance along the forward axis in world units, so a point 10 units behind the camera gives -10.
struct ProjectionCase {
  const char* name;
  Vec3 world;
  Vec3 viewport;
};

class CameraProjectionTest : public CameraTest,
                             public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraProjectionTest, WorldToViewport) {
  const ProjectionCase& c = GetParam();
  Vec3 viewport = camera->WorldToViewportPoint(c.world);
  EXPECT_NEAR(viewport.x, c.viewport.x, 1e-4f);
  EXPECT_NEAR(viewport.y, c.viewport.y, 1e-4f);
  EXPECT_NEAR(viewport.z, c.viewport.z, 1e-4f);
}

// About 5.77, which implies a vertical view angle of 60 degrees. The width follows from the
// aspect: 5.77 * 540 / 960 is about 3.25.
const float kTopAtTen =
    10.0f * std::tan(glm::radians(30.0f));  // the view's half-height 10 units away
const float kRightAtTen = kTopAtTen * 540.0f / 960.0f;

INSTANTIATE_TEST_SUITE_P(
    Points, CameraProjectionTest,
    ::testing::Values(ProjectionCase{"Centre", {0, 1, 0}, {0.5f, 0.5f, 10.0f}},
                      ProjectionCase{"TopEdge", {0, 1 + kTopAtTen, 0}, {0.5f, 1.0f, 10.0f}},
                      ProjectionCase{"RightEdge", {kRightAtTen, 1, 0}, {1.0f, 0.5f, 10.0f}},
                      ProjectionCase{"LeftBottom", {-kRightAtTen, 1 - kTopAtTen, 0}, {0, 0, 10}},
                      ProjectionCase{"Farther", {0, 1, 10}, {0.5f, 0.5f, 20.0f}},
                      ProjectionCase{"Behind", {0, 1, -20}, {0.5f, 0.5f, -10.0f}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(CameraTest, ScreenPointsArePixelsFromTheBottomLeft) {
  Vec3 screen = camera->WorldToScreenPoint({kRightAtTen, 1 + kTopAtTen, 0});
  EXPECT_NEAR(screen.x, 540.0f, 1e-2f);
  EXPECT_NEAR(screen.y, 960.0f, 1e-2f);
}

TEST_F(CameraTest, RayThroughAScreenPointPassesThroughTheWorldPointSeenThere) {
  // Turning about all three axes makes the ray depend on the camera's full rotation.
  camera->GetNode().SetLocalEulerAngles({10, 20, 5});
  Vec3 target(1.5f, -0.5f, 3.0f);
  Vec3 screen = camera->WorldToScreenPoint(target);
  Ray ray = camera->ScreenPointToRay(Vec2(screen));
  Vec3 toTarget = glm::normalize(target - ray.origin);
  // The dot product reaches 1 only if the ray's direction has unit length and points towards the
  // target, not away from it.
  EXPECT_NEAR(glm::dot(toTarget, ray.direction), 1.0f, 1e-5f);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOneAndSkipsDisabledCameras) {
  Node& other = world.CreateNode("Tagged");
  other.SetTag("MainCamera");
  Camera& tagged = other.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), &tagged);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), camera);
  // This leaves only the disabled tagged camera, which must not serve as a fallback. The fixture's
  // pointer dangles from here on.
  world.DestroyImmediate(camera->GetNode());
  EXPECT_EQ(Camera::Main(world), nullptr);
}

}  // namespace
}  // namespace engine::test
