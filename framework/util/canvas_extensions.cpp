#include "framework/util/canvas_extensions.h"

#include <cassert>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Plinth {

engine::Vec3 CanvasExtensions::GetRectPositionFromWorldPosition(
    const engine::Vec3& worldPosition, const engine::RectTransform& rectTransform) {
  const engine::Node& node = rectTransform.GetNode();
  [[maybe_unused]] const engine::Node* parent = node.Parent();
  assert(parent && parent->GetComponent<engine::RectTransform>() &&
         "GetRectPositionFromWorldPosition needs a rectangle whose parent is a rectangle");
  assert(node.GetComponentInParent<engine::Canvas>() &&
         "GetRectPositionFromWorldPosition needs a rectangle inside a canvas");
  engine::Camera* camera = engine::Camera::Main(rectTransform.GetWorld());
  assert(camera && "GetRectPositionFromWorldPosition needs a main camera");
  if (!camera) return engine::Vec3(0.0f);
  return camera->WorldToScreenPoint(worldPosition);
}

}  // namespace Plinth
