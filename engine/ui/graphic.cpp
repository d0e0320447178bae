/*
 * Appends canvas rectangles as coloured triangles to the context's shared vertex list, and works
 * out the tinted, faded colour a graphic is drawn in.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/fields.h"

namespace engine {

void UiDrawContext::Quad(const Vec2& min, const Vec2& max, const Vec2& uvTopLeft,
                         const Vec2& uvBottomRight, const Color& color) {
  // Output y runs downward: with scaleFactor 2 and screenHeight 1080, canvas y 100 becomes 880.
  auto pixel = [&](float x, float y) {
    return Vec2(x * scaleFactor, screenHeight - y * scaleFactor);
  };
  UiVertex topLeft{pixel(min.x, max.y), uvTopLeft, color};
  UiVertex topRight{pixel(max.x, max.y), {uvBottomRight.x, uvTopLeft.y}, color};
  UiVertex bottomRight{pixel(max.x, min.y), uvBottomRight, color};
  UiVertex bottomLeft{pixel(min.x, min.y), {uvTopLeft.x, uvBottomRight.y}, color};
  // Two triangles sharing the topLeft to bottomRight diagonal, with those two corners repeated.
  vertices.insert(vertices.end(),
                  {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

void Graphic::Reflect(Fields& f) {
  f("color", _color);
  f("raycastTarget", _raycastTarget);
}

Color Graphic::DrawnColor(float groupAlpha) const {
  return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b,
          _color.a * _tint.a * groupAlpha};
}

}  // namespace engine
