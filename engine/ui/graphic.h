#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_backend.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class GlyphAtlas;

// Everything a graphic needs to put its quads on screen for one canvas.
struct UiDrawContext {
  GlyphAtlas& atlas;
  std::vector<UiVertex>& vertices;
  float scaleFactor = 1.0f;  // screen pixels per canvas unit
  float screenHeight = 0.0f;

  // A quad given in canvas units (y up) with atlas coordinates of its top-left and bottom-right.
  void Quad(const Vec2& min, const Vec2& max, const Vec2& uvTopLeft, const Vec2& uvBottomRight,
            const Color& color);
};

// A visible UI element on a rectangle: a colour, a tint that a button sets,
// and whether pointer presses can land on it.
class Graphic : public Component {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] const Color& GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  [[nodiscard]] bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool value) { _raycastTarget = value; }
  // Multiplies the colour when drawn (a button's state colour).
  [[nodiscard]] const Color& Tint() const { return _tint; }
  void SetTint(const Color& tint) { _tint = tint; }

  // The colour as drawn: colour times tint, alpha times the fade of the groups above.
  [[nodiscard]] Color DrawnColor(float groupAlpha) const;

  // Adds this graphic's quads; layout is its node's placement, groupAlpha the fade above it.
  virtual void Populate(UiDrawContext& context, const RectLayout& layout, float groupAlpha) = 0;

 protected:
  Color _color = Color::White();
  Color _tint = Color::White();
  bool _raycastTarget = true;
};

}  // namespace engine
