#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class Node;

// An axis-aligned rectangle in canvas units, y up.
struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  [[nodiscard]] Vec2 Size() const { return max - min; }
  [[nodiscard]] Vec2 Center() const { return (min + max) * 0.5f; }
  [[nodiscard]] bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool operator==(const Rect&) const = default;
};

// Where a node's rectangle lies: its rectangle in its own (parent-space)
// units, and the mapping from those units to canvas units (point * scale + offset),
// which carries the scales of the node and its ancestors.
struct RectLayout {
  Rect local;
  Vec2 scale{1.0f};
  Vec2 offset{0.0f};

  [[nodiscard]] Vec2 ToCanvas(const Vec2& p) const { return p * scale + offset; }
  [[nodiscard]] Rect CanvasRect() const { return {ToCanvas(local.min), ToCanvas(local.max)}; }
};

// A UI rectangle placed inside its parent's rectangle: anchors (fractions of
// the parent), a pivot (fraction of itself), the pivot's offset from the
// anchor point, and a size added to the anchors' span. The node's local
// scale scales it (and everything below it) about the pivot.
class RectTransform final : public Component {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] const Vec2& AnchorMin() const { return _anchorMin; }
  [[nodiscard]] const Vec2& AnchorMax() const { return _anchorMax; }
  [[nodiscard]] const Vec2& Pivot() const { return _pivot; }
  [[nodiscard]] const Vec2& AnchoredPosition() const { return _anchoredPosition; }
  [[nodiscard]] const Vec2& SizeDelta() const { return _sizeDelta; }
  void SetAnchorMin(const Vec2& value) { _anchorMin = value; }
  void SetAnchorMax(const Vec2& value) { _anchorMax = value; }
  void SetAnchors(const Vec2& min, const Vec2& max) {
    _anchorMin = min;
    _anchorMax = max;
  }
  void SetPivot(const Vec2& value) { _pivot = value; }
  void SetAnchoredPosition(const Vec2& value) { _anchoredPosition = value; }
  void SetSizeDelta(const Vec2& value) { _sizeDelta = value; }

  // The rectangle in its parent's units, given the parent's rectangle.
  [[nodiscard]] Rect RectIn(const Rect& parent) const;
  // This node's placement, given the parent's.
  [[nodiscard]] RectLayout LayoutIn(const RectLayout& parent) const;

  // The placement of any node under a canvas (a node without a rectangle
  // takes its parent's); the canvas itself spans the whole screen.
  static RectLayout LayoutOf(const Node& node);
  [[nodiscard]] RectLayout Layout() const { return LayoutOf(GetNode()); }
  [[nodiscard]] Rect CanvasRect() const { return Layout().CanvasRect(); }
  // The size of the rectangle in its own units (before scaling).
  [[nodiscard]] Vec2 RectSize() const { return Layout().local.Size(); }

  // The pivot in screen pixels (from the bottom-left), and placing it there.
  [[nodiscard]] Vec2 ScreenPosition() const;
  void SetScreenPosition(const Vec2& screen);

  // The canvas this rectangle is drawn on (nearest on the node or above).
  [[nodiscard]] Canvas* GetCanvas() const;

 private:
  Vec2 _anchorMin{0.5f};
  Vec2 _anchorMax{0.5f};
  Vec2 _pivot{0.5f};
  Vec2 _anchoredPosition{0.0f};
  Vec2 _sizeDelta{100.0f};
};

}  // namespace engine
