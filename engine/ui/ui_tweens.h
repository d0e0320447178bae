#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/tween/tweens.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Text;

// Tweens of the UI types, each owned by (and targeting) the object it animates, so
// the object's destruction kills it and Tweens::Kill(object) finds it.
class UiTweens {
 public:
  // The anchored x or y of a rectangle; the other axis is left to other code. Snapping
  // rounds to whole units, halves to even.
  static Tween AnchoredX(RectTransform& rect, float to, float duration, bool snapping = false);
  static Tween AnchoredY(RectTransform& rect, float to, float duration, bool snapping = false);
  // The local scale of the rectangle's node.
  static Tween Scale(RectTransform& rect, const Vec3& to, float duration);
  static Tween Scale(RectTransform& rect, float to, float duration);
  // An image's fill amount, kept within 0..1.
  static Tween Fill(Image& image, float to, float duration);
  // A fade group's alpha.
  static Tween Alpha(CanvasGroup& group, float to, float duration);
  // The alpha of a label's or image's colour (the other channels are left to other code).
  static Tween Alpha(Graphic& graphic, float to, float duration);
  // A label's or image's colour.
  static Tween Color(Graphic& graphic, const engine::Color& to, float duration);
  // A label counting from one integer to another (see Tweens::Counter).
  static Tween Counter(Text& text, int from, int to, float duration, bool thousands = true);
  // A label's text giving way to endText character by character (see Tweens::Typing);
  // it ends on endText exactly.
  static Tween Typing(Text& text, std::string endText, float duration, bool richText = true);
};

}  // namespace engine
