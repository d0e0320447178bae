/*
 * Draws a flat coloured bar as one quad, cut off at the right by the fill fraction.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/glyph_atlas.h"

ENGINE_REGISTER_COMPONENT(engine::Image)

namespace engine {

void Image::Reflect(Fields& f) {
  Graphic::Reflect(f);
  f("fillAmount", _fillAmount);
}

void Image::SetFillAmount(float amount) {
  _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Populate(UiDrawContext& context, const RectLayout& layout, float groupAlpha) {
  // Clamped again because Reflect exposes the field itself, bypassing SetFillAmount.
  float fill = std::clamp(_fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  Rect rect = layout.CanvasRect();
  Color color = DrawnColor(groupAlpha);
  if (color.a <= 0.0f) return;
  // A bar from 100 to 300 at fill 0.25 ends at 150.
  rect.max.x = rect.min.x + (rect.max.x - rect.min.x) * fill;
  // Equal corners make the whole quad sample a single point of the white block.
  Vec2 white = context.atlas.WhiteUv();
  context.Quad(rect.min, rect.max, white, white, color);
}

}  // namespace engine
