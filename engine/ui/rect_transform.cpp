/*
 * Places UI rectangles by walking up the node tree to the nearest canvas and composing one
 * RectLayout per level on the way back. RectIn sets a rectangle inside its parent's, LayoutIn adds
 * the node's scale, and LayoutOf recurses over the ancestors. No layout is cached here, so each
 * query repeats the walk and sees the current fields.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"

ENGINE_REGISTER_COMPONENT(engine::RectTransform)

namespace engine {

void RectTransform::Reflect(Fields& f) {
  f("anchorMin", _anchorMin);
  f("anchorMax", _anchorMax);
  f("pivot", _pivot);
  f("anchoredPosition", _anchoredPosition);
  f("sizeDelta", _sizeDelta);
}

// On one axis, parent 0 to 800, anchors 0 and 1, pivot 0.5, position 0 and sizeDelta -20 give size
// 780, pivotAt 400 and a span of 10 to 790.
Rect RectTransform::RectIn(const Rect& parent) const {
  Vec2 parentSize = parent.Size();
  Vec2 anchorLow = parent.min + parentSize * _anchorMin;
  Vec2 anchorHigh = parent.min + parentSize * _anchorMax;
  Vec2 size = (anchorHigh - anchorLow) + _sizeDelta;
  Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * _pivot + _anchoredPosition;
  Vec2 min = pivotAt - size * _pivot;
  return {min, min + size};
}

RectLayout RectTransform::LayoutIn(const RectLayout& parent) const {
  RectLayout layout;
  layout.local = RectIn(parent.local);
  Vec2 pivotAt = layout.local.min + layout.local.Size() * _pivot;
  Vec2 own(GetNode().LocalScale());
  // parent mapping after scaling about the pivot: p -> parent((p - pivot) * own + pivot)
  layout.scale = parent.scale * own;
  // Keeps the pivot in place under scaling: pivot 50 with scale 2 gives -50 before the parent's
  // mapping, and 50 * 2 - 50 is 50 again.
  layout.offset = parent.ToCanvas(pivotAt - pivotAt * own);
  return layout;
}

RectLayout RectTransform::LayoutOf(const Node& node) {
  // Checked before the parent, so a canvas starts a fresh layout even when it sits below other
  // nodes.
  if (const auto* canvas = node.GetComponent<Canvas>()) {
    RectLayout root;
    root.local = {Vec2(0.0f), canvas->Size()};
    return root;
  }
  RectLayout parent;
  if (node.Parent()) parent = LayoutOf(*node.Parent());
  const auto* rect = node.GetComponent<RectTransform>();
  return rect ? rect->LayoutIn(parent) : parent;
}

Vec2 RectTransform::ScreenPosition() const {
  RectLayout layout = Layout();
  Vec2 canvasPoint = layout.ToCanvas(layout.local.min + layout.local.Size() * _pivot);
  Canvas* canvas = GetCanvas();
  return canvas ? canvas->CanvasToScreen(canvasPoint) : canvasPoint;
}

void RectTransform::SetScreenPosition(const Vec2& screen) {
  Canvas* canvas = GetCanvas();
  Vec2 target = canvas ? canvas->ScreenToCanvas(screen) : screen;
  RectLayout layout = Layout();
  // The node's own scale leaves its pivot where it is, so only the parent's scale matters when
  // this move is converted.
  Vec2 delta = target - layout.ToCanvas(layout.local.min + layout.local.Size() * _pivot);
  // A move of d canvas units is d / scale units of the parent's; a parent scaled to zero cannot
  // move.
  RectLayout parent = GetNode().Parent() ? LayoutOf(*GetNode().Parent()) : RectLayout{};
  for (int axis = 0; axis < 2; ++axis) {
    if (std::abs(parent.scale[axis]) > 1e-6f)
      _anchoredPosition[axis] += delta[axis] / parent.scale[axis];
  }
}

Canvas* RectTransform::GetCanvas() const {
  return GetNode().GetComponentInParent<Canvas>();
}

}  // namespace engine
