#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/core/node.h"

namespace Plinth {

// Where debug shapes go: a renderer's debug layer installs one; headless there is none and
// every drawing operation does nothing.
class IDebugDraw {
 public:
  virtual ~IDebugDraw() = default;
  [[nodiscard]] virtual engine::Color GetColor() const = 0;
  virtual void SetColor(const engine::Color& color) = 0;
  // The transform applied to the shapes drawn from now on.
  [[nodiscard]] virtual engine::Mat4 GetMatrix() const = 0;
  virtual void SetMatrix(const engine::Mat4& matrix) = 0;
  virtual void DrawSphere(const engine::Vec3& center, float radius) = 0;
  virtual void DrawCube(const engine::Vec3& center, const engine::Vec3& size) = 0;
};

// Solid debug shapes in a given colour; each restores the debug colour (and the debug
// transform, where it changes it) to what it was.
class GizmosExtensions {
 public:
  // Installs the renderer's debug layer (nullptr: none) and gives back the previous one.
  static IDebugDraw* SetDebugDraw(IDebugDraw* debugDraw);
  [[nodiscard]] static IDebugDraw* GetDebugDraw();

  static void ActionInRequiredColor(const engine::Color& color,
                                    const std::function<void()>& action);
  static void DrawSphere(const engine::Vec3& position, float radius, const engine::Color& color);
  // An axis-aligned box.
  static void DrawCube(const engine::Vec3& position, const engine::Vec3& size,
                       const engine::Color& color);
  // The box turned by rotation about its centre.
  static void DrawCube(const engine::Vec3& position, const engine::Vec3& size,
                       const engine::Color& color, const engine::Quat& rotation);
  // A box at the node, turned like it and sized by its world scale.
  static void DrawCube(const engine::Node& node, const engine::Color& color);
  // The same box centred on localOffset of the node's own space.
  static void DrawCube(const engine::Node& node, const engine::Color& color,
                       const engine::Vec3& localOffset);
  static void DrawCube(const engine::Node& node, const engine::Color& color,
                       const engine::Vec3& localOffset, const engine::Vec3& scaleMultiplier);
  static void DrawCube(const engine::Node& node, const engine::Vec3& scaleMultiplier,
                       const engine::Color& color);
};

}  // namespace Plinth
