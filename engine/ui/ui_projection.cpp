/*
 * Goes through the camera's screen point in both functions: one converts it to canvas units and
 * keeps the depth, the other hands it to the rectangle.
 */
#include "engine/ui/ui_projection.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vec3 WorldToCanvasPoint(const Camera& camera, const Canvas& canvas, const Vec3& world) {
  Vec3 screen = camera.WorldToScreenPoint(world);
  return {canvas.ScreenToCanvas(Vec2(screen)), screen.z};
}

void PlaceOverWorldPoint(RectTransform& rect, const Camera& camera, const Vec3& world) {
  rect.SetScreenPosition(Vec2(camera.WorldToScreenPoint(world)));
}

}  // namespace engine
