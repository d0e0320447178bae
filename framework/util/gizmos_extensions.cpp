/*
 * Draws coloured debug shapes through one process-wide IDebugDraw pointer, which SetDebugDraw
 * swaps. Every shape passes through ActionInRequiredColor, which sets the colour, runs the drawing
 * lambda and puts the old colour back; boxes with a rotation or a node go through DrawInTransform,
 * which nests a matrix swap inside that. The pointer is neither owned nor locked here, so the
 * installed object must live until it is replaced.
 */
#include "framework/util/gizmos_extensions.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Plinth {
namespace {

// Returned by reference so that SetDebugDraw can assign through it; it holds nullptr until then.
IDebugDraw*& Current() {
  static IDebugDraw* current = nullptr;
  return current;
}

engine::Mat4 Trs(const engine::Vec3& position, const engine::Quat& rotation,
                 const engine::Vec3& scale) {
  // Built as translate * rotate * scale, so a point is scaled first, then turned, then moved: with
  // scale 2, no rotation and position x 5, a local x of 1 lands at 7.
  engine::Mat4 matrix = glm::translate(engine::Mat4(1.0f), position);
  matrix *= glm::mat4_cast(rotation);
  return glm::scale(matrix, scale);
}

// Draws a unit box at localOffset under the given transform, then puts the old transform back.
void DrawInTransform(const engine::Mat4& matrix, const engine::Vec3& localOffset,
                     const engine::Vec3& size, const engine::Color& color) {
  GizmosExtensions::ActionInRequiredColor(color, [&] {
    // ActionInRequiredColor runs this lambda only when a debug draw is installed, so the pointer
    // is not null here.
    IDebugDraw& draw = *Current();
    engine::Mat4 previous = draw.GetMatrix();
    draw.SetMatrix(matrix);
    draw.DrawCube(localOffset, size);
    draw.SetMatrix(previous);
  });
}

}  // namespace

IDebugDraw* GizmosExtensions::SetDebugDraw(IDebugDraw* debugDraw) {
  IDebugDraw* previous = Current();
  Current() = debugDraw;
  return previous;
}

IDebugDraw* GizmosExtensions::GetDebugDraw() {
  return Current();
}

void GizmosExtensions::ActionInRequiredColor(const engine::Color& color,
                                             const std::function<void()>& action) {
  IDebugDraw* draw = Current();
  if (!draw) return;
  engine::Color previous = draw->GetColor();
  draw->SetColor(color);
  // Calling an empty std::function would throw, so an empty action is skipped.
  if (action) action();
  draw->SetColor(previous);
}

void GizmosExtensions::DrawSphere(const engine::Vec3& position, float radius,
                                  const engine::Color& color) {
  ActionInRequiredColor(color, [&] { Current()->DrawSphere(position, radius); });
}

void GizmosExtensions::DrawCube(const engine::Vec3& position, const engine::Vec3& size,
                                const engine::Color& color) {
  ActionInRequiredColor(color, [&] { Current()->DrawCube(position, size); });
}

void GizmosExtensions::DrawCube(const engine::Vec3& position, const engine::Vec3& size,
                                const engine::Color& color, const engine::Quat& rotation) {
  if (!Current()) return;
  // The position goes into the matrix and the box sits at local zero; passed as the offset
  // instead, it would swing the box around the world origin.
  DrawInTransform(Trs(position, rotation, engine::Vec3(1.0f)), engine::Vec3(0.0f), size, color);
}

void GizmosExtensions::DrawCube(const engine::Node& node, const engine::Color& color) {
  DrawCube(node, color, engine::Vec3(0.0f), engine::Vec3(1.0f));
}

void GizmosExtensions::DrawCube(const engine::Node& node, const engine::Color& color,
                                const engine::Vec3& localOffset) {
  DrawCube(node, color, localOffset, engine::Vec3(1.0f));
}

void GizmosExtensions::DrawCube(const engine::Node& node, const engine::Color& color,
                                const engine::Vec3& localOffset,
                                const engine::Vec3& scaleMultiplier) {
  if (!Current()) return;
  // The offset and size are in node space: with a node scale of 2, an offset of 1 lies 2 world
  // units away and a multiplier of 3 gives an edge of 6.
  DrawInTransform(Trs(node.Position(), node.Rotation(), node.LossyScale()), localOffset,
                  scaleMultiplier, color);
}

void GizmosExtensions::DrawCube(const engine::Node& node, const engine::Vec3& scaleMultiplier,
                                const engine::Color& color) {
  DrawCube(node, color, engine::Vec3(0.0f), scaleMultiplier);
}

}  // namespace Plinth
