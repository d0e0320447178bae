#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/ui/graphic.h"

namespace engine {

// A pressable control. A press that starts and ends on the button clicks it
// and fires onClick, if it is interactable (its own flag and every canvas
// group above it). Its target graphic (the graphic on its own node unless
// set) is tinted with the colour of its state. Presses on a button are the
// UI's: the game does not see them as taps.
class Button final : public Component {
 public:
  // Click listeners; they run in the frame's input phase: the actions bound
  // in content ("onClick": [{"target": ..., "action": ...}]) in their listed
  // order, then those added by code in the order added.
  SceneEvent onClick;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  [[nodiscard]] bool Interactable() const { return _interactable; }
  void SetInteractable(bool value) { _interactable = value; }
  // Its own flag and every canvas group above it allow interaction, and it is active.
  [[nodiscard]] bool IsInteractable() const;
  [[nodiscard]] bool IsPressed() const { return _pressed; }

  [[nodiscard]] Graphic* TargetGraphic() const;
  // The tint for the current state: normal, pressed or disabled.
  [[nodiscard]] Color StateColor() const;

  // Runs the click listeners as a click would (also for tools and tests).
  void Click();

 private:
  friend class UiSystem;

  bool _interactable = true;
  Ref<Graphic> _targetGraphic;
  Color _normalColor = Color::White();
  Color _pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool _pressed = false;
  int _listIndex = -1;
};

}  // namespace engine
