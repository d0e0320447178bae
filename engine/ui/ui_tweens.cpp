/*
 * Binds the generic Tweens to UI objects by giving each one a getter and a setter over the
 * object's own accessors. The object is passed along as the tween's owner, and the lambdas capture
 * a Ref instead of the reference they were given. Scale is the exception: it reuses the node's
 * scale tween and changes its target. Getters fall back to a neutral value when the object is
 * gone, and setters then do nothing.
 */
#include "engine/ui/ui_tweens.h"

#include <utility>

#include "engine/core/ref.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

// The accessors hold Refs: the owner check at each update already stops a tween whose
// object is gone, the Ref keeps a stray call harmless too.

Tween UiTweens::AnchoredX(RectTransform& rect, float to, float duration, bool snapping) {
  Ref<RectTransform> ref(rect);
  return Tweens::Anchored(
      rect, [ref] { return ref ? ref->AnchoredPosition().x : 0.0f; },
      [ref](float x) {
        // The other axis is read at the moment of writing, not captured at the start, so an
        // AnchoredY tween running on the same rectangle is not overwritten.
        if (RectTransform* r = ref.Get()) r->SetAnchoredPosition(Vec2(x, r->AnchoredPosition().y));
      },
      to, duration, snapping);
}

Tween UiTweens::AnchoredY(RectTransform& rect, float to, float duration, bool snapping) {
  Ref<RectTransform> ref(rect);
  return Tweens::Anchored(
      rect, [ref] { return ref ? ref->AnchoredPosition().y : 0.0f; },
      [ref](float y) {
        if (RectTransform* r = ref.Get()) r->SetAnchoredPosition(Vec2(r->AnchoredPosition().x, y));
      },
      to, duration, snapping);
}

Tween UiTweens::Scale(RectTransform& rect, const Vec3& to, float duration) {
  // The tween is built for the node, so it is retargeted to the rectangle; otherwise Tweens::Kill
  // on the rectangle would not find it by target.
  return Tweens::Scale(rect.GetNode(), to, duration).SetTarget(Ref<Object>(rect));
}

Tween UiTweens::Scale(RectTransform& rect, float to, float duration) {
  // One factor for the three axes: 2 becomes (2, 2, 2).
  return Scale(rect, Vec3(to), duration);
}

Tween UiTweens::Fill(Image& image, float to, float duration) {
  Ref<Image> ref(image);
  return Tweens::Fill(
      image, [ref] { return ref ? ref->FillAmount() : 0.0f; },
      [ref](float amount) {
        if (Image* i = ref.Get()) i->SetFillAmount(amount);
      },
      to, duration);
}

Tween UiTweens::Alpha(CanvasGroup& group, float to, float duration) {
  Ref<CanvasGroup> ref(group);
  return Tweens::To(
      group, [ref] { return ref ? ref->Alpha() : 0.0f; },
      [ref](float alpha) {
        if (CanvasGroup* g = ref.Get()) g->SetAlpha(alpha);
      },
      to, duration);
}

// The accessors carry the whole colour, unlike the CanvasGroup overload, which passes a bare
// float; picking out the alpha is left to Tweens::Alpha.
Tween UiTweens::Alpha(Graphic& graphic, float to, float duration) {
  Ref<Graphic> ref(graphic);
  return Tweens::Alpha(
      graphic, [ref] { return ref ? ref->GetColor() : Color::White(); },
      [ref](engine::Color color) {
        if (Graphic* g = ref.Get()) g->SetColor(color);
      },
      to, duration);
}

Tween UiTweens::Color(Graphic& graphic, const engine::Color& to, float duration) {
  Ref<Graphic> ref(graphic);
  return Tweens::To(
      graphic, [ref] { return ref ? ref->GetColor() : Color::White(); },
      [ref](engine::Color color) {
        if (Graphic* g = ref.Get()) g->SetColor(color);
      },
      to, duration);
}

Tween UiTweens::Counter(Text& text, int from, int to, float duration, bool thousands) {
  Ref<Text> ref(text);
  // There is no getter, because the count begins at from and not at whatever the label shows.
  return Tweens::Counter(
      text,
      [ref](const std::string& shown) {
        if (Text* t = ref.Get()) t->SetText(shown);
      },
      from, to, duration, thousands);
}

Tween UiTweens::Typing(Text& text, std::string endText, float duration, bool richText) {
  Ref<Text> ref(text);
  // The getter supplies the text being replaced. endText is taken by value and moved on, so the
  // caller's string need not outlive the call.
  return Tweens::Typing(
      text, [ref] { return ref ? ref->GetText() : std::string(); },
      [ref](const std::string& shown) {
        if (Text* t = ref.Get()) t->SetText(shown);
      },
      std::move(endText), duration, richText);
}

}  // namespace engine
