/*
 * Keeps the level progress as a target value and moves the image's fill toward it. Changes go
 * through SetValue, which replaces the running glide held in _setValueTween; enabling or disabling
 * the bar finishes that glide.
 */
#include "game/ui/progress_bar.h"

#include <algorithm>
#include <string>

#include "engine/input/input_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_tweens.h"
#include "framework/util/tween_extensions.h"

ENGINE_REGISTER_COMPONENT(game::ProgressBar)

namespace game {

void ProgressBar::Reflect(engine::Fields& f) {
  f("_fillImage", _fillImage);
  f("_levelNumberText", _levelNumberText);
  f("_value", _value);
}

void ProgressBar::Awake() {
  if (_fillImage) _fillImage->SetFillAmount(_value);
}

void ProgressBar::OnEnable() {
  SettleFill();
}

void ProgressBar::OnDisable() {
  SettleFill();
}

void ProgressBar::SettleFill() {
  Plinth::TweenExtensions::KillIfPlaying(_setValueTween, true);
}

void ProgressBar::Update() {
  engine::InputSystem& input = engine::InputSystem::Of(GetWorld());
  // Steps count from the target, not from the fill on screen, so two quick presses at 0.5 aim for
  // 0.7.
  if (input.KeyDown(engine::Key::UpArrow)) SetValue(_value + 0.1f, 1.0f);
  if (input.KeyDown(engine::Key::DownArrow)) SetValue(_value - 0.1f, 1.0f);
}

engine::Tween ProgressBar::SetValue(float value, float duration, std::optional<engine::Ease> ease) {
  if (_setValueTween.IsActive()) _setValueTween.Kill();
  _value = std::clamp(value, 0.0f, 1.0f);
  // The value is already stored, so Value() is right even without an image; the caller then gets
  // an empty tween.
  if (!_fillImage) return {};
  engine::Tween tween = engine::UiTweens::Fill(*_fillImage, _value, duration);
  if (ease) tween.SetEase(*ease);
  _setValueTween = tween;
  return tween;
}

void ProgressBar::SetCurrentLevel(int level) {
  if (_levelNumberText) _levelNumberText->SetText(std::to_string(level));
}

}  // namespace game
