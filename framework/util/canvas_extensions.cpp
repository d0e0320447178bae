/*
 * Projects a world point through the main camera to get a screen position for a UI rectangle. The
 * rectangle itself only supplies the world and the hierarchy to check; it is not moved.
 */
#include "framework/util/canvas_extensions.h"

#include "engine/core/check.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Plinth {

engine::Vec3 CanvasExtensions::GetRectPositionFromWorldPosition(
    const engine::Vec3& worldPosition, const engine::RectTransform& rectTransform) {
  const engine::Node& node = rectTransform.GetNode();
  [[maybe_unused]] const engine::Node* parent = node.Parent();
  // Without checks the screen point is still given: it is right for a full-screen canvas.
  ENGINE_CHECK(parent && parent->GetComponent<engine::RectTransform>(),
               "GetRectPositionFromWorldPosition needs a rectangle whose parent is a rectangle");
  ENGINE_CHECK(node.GetComponentInParent<engine::Canvas>(),
               "GetRectPositionFromWorldPosition needs a rectangle inside a canvas");
  engine::Camera* camera = engine::Camera::Main(rectTransform.GetWorld());
  // Unlike the two checks above, this one decides the result: the camera is dereferenced next, so
  // without one the zero vector is returned.
  if (!ENGINE_CHECK(camera, "GetRectPositionFromWorldPosition needs a main camera"))
    return engine::Vec3(0.0f);
  return camera->WorldToScreenPoint(worldPosition);
}

}  // namespace Plinth
