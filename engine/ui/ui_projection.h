#pragma once

#include "engine/core/math.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

// Where a world point appears on a canvas: x and y in canvas units (y up),
// z the distance in front of the camera (negative: behind it).
Vec3 WorldToCanvasPoint(const Camera& camera, const Canvas& canvas, const Vec3& world);

// Moves a rectangle so that its pivot is drawn over a world point.
void PlaceOverWorldPoint(RectTransform& rect, const Camera& camera, const Vec3& world);

}  // namespace engine
