#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

// How far the machine has come through the level, as a horizontally filling image. It keeps
// a value within 0..1 and glides the image's fill toward it; at most one glide of its own is
// alive at a time. The up and down arrow keys nudge it by a tenth (a designer's check).
class ProgressBar final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Kills the previous glide where it stands, clamps value to 0..1 and glides the fill there
  // over duration seconds (the tween library's default ease unless one is given).
  engine::Tween SetValue(float value, float duration = 0.0f,
                         std::optional<engine::Ease> ease = std::nullopt);
  [[nodiscard]] float Value() const { return _value; }
  void SetValueProperty(float value) { SetValue(value, 0.0f); }
  // The bar's own level label, in plain digits.
  void SetCurrentLevel(int level);

 private:
  // A glide still running jumps to its end, so the image shows the target.
  void SettleFill();

  engine::Ref<engine::Image> _fillImage;
  engine::Ref<engine::Text> _levelNumberText;
  float _value = 0.0f;
  engine::TweenHandle _setValueTween;
};

}  // namespace game
