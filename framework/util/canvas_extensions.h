#pragma once

#include "engine/core/math.h"

namespace engine {
class RectTransform;
}

namespace Plinth {

class CanvasExtensions {
 public:
  // Where a UI rectangle must stand to appear over a point of the game world. Every
  // canvas of this engine is drawn over the screen, so this is the main camera's
  // screen point of the world position: pixels from the bottom-left, with the
  // distance in front of the camera as the third component. The rectangle must have
  // a rectangle parent inside a canvas, and the world a main camera.
  [[nodiscard]] static engine::Vec3 GetRectPositionFromWorldPosition(
      const engine::Vec3& worldPosition, const engine::RectTransform& rectTransform);
};

}  // namespace Plinth
