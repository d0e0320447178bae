#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// The root of a screen-space UI: its children are laid out on a canvas of
// the reference size (portrait 1080x1920 by default) scaled to the screen.
// The scale blends between fitting the width (match 0) and the height
// (match 1) in log space. Canvases draw over the 3D view in ascending
// sortingOrder; inside one, parents draw before children, in child order.
class Canvas final : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnDestroy() override;

  // The screen the canvas covers, in pixels (the render viewport).
  [[nodiscard]] Vec2 ScreenSize() const;
  // Screen pixels per canvas unit.
  [[nodiscard]] float ScaleFactor() const;
  // The canvas in its own units (the screen divided by the scale factor).
  [[nodiscard]] Vec2 Size() const;

  // Canvas units (y up) and screen pixels (from the bottom-left) into each other.
  [[nodiscard]] Vec2 ScreenToCanvas(const Vec2& screen) const { return screen / ScaleFactor(); }
  [[nodiscard]] Vec2 CanvasToScreen(const Vec2& canvas) const { return canvas * ScaleFactor(); }
};

// The scale a canvas gets on a screen (exposed for layout tests).
float CanvasScaleFactor(const Vec2& screen, const Vec2& reference, float matchWidthOrHeight);

}  // namespace engine
