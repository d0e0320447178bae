#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
};

// A perspective view from its node's pose: it looks along the node's forward
// axis (+z) with the node's up axis up, so +x is to the right on screen.
// Screen points are pixels from the bottom-left corner of the view;
// viewport points run from 0 to 1 across it. The third component of both is
// the distance in front of the camera, in world units.
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  // The colour at the bottom of the view, into which the background fades from
  // backgroundColor at the top; fully transparent (the default) keeps one colour.
  Color backgroundBottomColor = Color::Clear();

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnDestroy() override;

  // The camera tagged "MainCamera" that is active and enabled, else the first such camera.
  static Camera* Main(World& world);

  [[nodiscard]] int PixelWidth() const;
  [[nodiscard]] int PixelHeight() const;
  [[nodiscard]] float Aspect() const;

  [[nodiscard]] Mat4 ViewMatrix() const;
  [[nodiscard]] Mat4 ProjectionMatrix() const;
  [[nodiscard]] Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

  [[nodiscard]] Vec3 WorldToViewportPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 WorldToScreenPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  [[nodiscard]] Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  // The ray from the camera through a screen point.
  [[nodiscard]] Ray ScreenPointToRay(const Vec2& screen) const;
};

}  // namespace engine
