#pragma once

#include "engine/ui/graphic.h"

namespace engine {

// A filled rectangle in its colour. fillAmount (0 to 1) shows only the left
// part of it, as a horizontal bar.
class Image final : public Graphic {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] float FillAmount() const { return _fillAmount; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  void Populate(UiDrawContext& context, const RectLayout& layout, float groupAlpha) override;

 private:
  float _fillAmount = 1.0f;
};

}  // namespace engine
