/*
 * Turns a node's pose and the lens fields into view and projection matrices, and maps points
 * between world, viewport (0 to 1) and screen pixels. Awake adds the camera to its world's
 * RenderSystem and OnDestroy takes it out; the main camera and viewport size are read from that
 * system. Matrices are rebuilt on each call, so a moved node or resized viewport needs no
 * invalidation.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::Camera)

namespace engine {

void Camera::Reflect(Fields& f) {
  f("fieldOfView", fieldOfView);
  f("nearClipPlane", nearClipPlane);
  f("farClipPlane", farClipPlane);
  f("backgroundColor", backgroundColor);
  f("backgroundBottomColor", backgroundBottomColor);
}

void Camera::Awake() {
  RenderSystem::Of(GetWorld()).AddCamera(*this);
}

void Camera::OnDestroy() {
  // Unlike Awake, this accepts a world that has no RenderSystem.
  if (auto* system = GetWorld().FindSystem<RenderSystem>()) system->RemoveCamera(*this);
}

Camera* Camera::Main(World& world) {
  auto* system = world.FindSystem<RenderSystem>();
  return system ? system->MainCamera() : nullptr;
}

int Camera::PixelWidth() const {
  return RenderSystem::Of(GetWorld()).ViewportWidth();
}
int Camera::PixelHeight() const {
  return RenderSystem::Of(GetWorld()).ViewportHeight();
}

float Camera::Aspect() const {
  return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(PixelHeight(), 1));
}

Mat4 Camera::ViewMatrix() const {
  const Node& node = GetNode();
  // Only position and rotation enter the pose, so node scale never distorts the view.
  Mat4 pose = glm::translate(Mat4(1.0f), node.Position()) * glm::mat4_cast(node.Rotation());
  // The camera looks along +z; the GL convention looks along -z, hence the flip.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  Vec4 clip = ProjectionMatrix() * view;
  // Keeps the divide finite for a point in the camera's own plane, where w is 0.
  float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // z is the distance ahead along the view axis, negative behind the camera.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  return {viewport.x * static_cast<float>(PixelWidth()),
          viewport.y * static_cast<float>(PixelHeight()), viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  return {screen.x / static_cast<float>(std::max(PixelWidth(), 1)),
          screen.y / static_cast<float>(std::max(PixelHeight(), 1)), screen.z};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  Vec3 viewport = ScreenToViewportPoint(Vec3(screen, 0.0f));
  float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // No z flip here: the ray is built in node space, where +z is forward. With a 90 degree field of
  // view and aspect 2, viewport (1, 0.5) gives (2, 0, 1).
  Vec3 local((viewport.x * 2.0f - 1.0f) * tanHalf * Aspect(), (viewport.y * 2.0f - 1.0f) * tanHalf,
             1.0f);
  const Node& node = GetNode();
  return {node.Position(), glm::normalize(node.Rotation() * local)};
}

}  // namespace engine
