/*
 * Registers the canvas with the UI system from Awake to OnDestroy and converts the viewport size
 * into canvas units. ScreenSize feeds ScaleFactor, and Size divides the one by the other, all
 * computed afresh on each call, so a resize needs no notification.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_system.h"

ENGINE_REGISTER_COMPONENT(engine::Canvas)

namespace engine {

float CanvasScaleFactor(const Vec2& screen, const Vec2& reference, float matchWidthOrHeight) {
  // Zero or negative sizes have no usable logarithm; 1 also keeps the division in Size finite.
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
    return 1.0f;
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float logWidth = std::log2(screen.x / reference.x);
  float logHeight = std::log2(screen.y / reference.y);
  // Blends in powers of two: twice the reference width at the reference height gives logs 1 and 0,
  // so match 0.5 yields 2^0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Canvas::Reflect(Fields& f) {
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
  f("sortingOrder", sortingOrder);
}

void Canvas::Awake() {
  UiSystem::Of(GetWorld()).AddCanvas(*this);
}

void Canvas::OnDestroy() {
  if (auto* system = GetWorld().FindSystem<UiSystem>()) system->RemoveCanvas(*this);
}

Vec2 Canvas::ScreenSize() const {
  const Node& node = GetNode();
  // Outside a world the scale comes out as 1 and Size as the reference resolution.
  if (!node.GetWorld()) return referenceResolution;
  const RenderSystem& render = RenderSystem::Of(*node.GetWorld());
  return {static_cast<float>(render.ViewportWidth()), static_cast<float>(render.ViewportHeight())};
}

float Canvas::ScaleFactor() const {
  return CanvasScaleFactor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::Size() const {
  return ScreenSize() / ScaleFactor();
}

}  // namespace engine
