/*
 * Maps keys, focus loss and the overlay's button to pausing, resuming and restarting. These paths
 * meet in Pause and Resume, which switch CanPlay, the time service and the overlay together, with
 * _paused making repeated calls harmless.
 */
#include "game/ui/pause_control.h"

#include "engine/core/node.h"
#include "engine/input/input_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "framework/time_manager.h"
#include "game/flow/game_controller.h"

ENGINE_REGISTER_COMPONENT(game::PauseControl)

namespace game {

void PauseControl::Reflect(engine::Fields& f) {
  f("_overlay", _overlay);
  f("_resumeButton", _resumeButton);
}

void PauseControl::Start() {
  if (engine::Node* overlay = _overlay.Get()) overlay->SetActive(false);
  if (engine::Button* button = _resumeButton.Get()) {
    _resumeClick = button->onClick.Add([self = engine::Ref<PauseControl>(this)] {
      if (self) self->Resume();
    });
  }
}

void PauseControl::OnDestroy() {
  if (engine::Button* button = _resumeButton.Get(); button && !_resumeClick.IsNone()) {
    button->onClick.Remove(_resumeClick);
  }
  _resumeClick = {};
  // CanPlay and the time service are shared beyond this component, so a pause must not outlive it.
  Resume();
}

void PauseControl::Update() {
  const engine::InputSystem& input = engine::InputSystem::Of(GetWorld());
  if (input.KeyDown(engine::Key::Escape)) {
    if (_paused) {
      Resume();
    } else {
      Pause();
    }
  } else if (input.KeyDown(engine::Key::R)) {
    GameController* game = GameController::Instance();
    // From the finish line on the win is stored and the pile is dropping: the finish runs to
    // its win screen (whose button goes on), as the start screen's restart button is hidden.
    if (game && game->Finishing()) return;
    // Resuming first writes the saved CanPlay back before Restart runs; done later, it would
    // overwrite whatever Restart had set.
    Resume();
    if (game) game->Restart();
  }
}

void PauseControl::OnApplicationPause(bool paused) {
  // Regaining focus does not resume; that takes a key or a click.
  if (paused) Pause();
}

void PauseControl::Pause() {
  // A second Pause, such as losing focus while paused, would save the already cleared CanPlay, and
  // Resume would then leave play locked.
  if (_paused) return;
  _paused = true;
  _couldPlay = GameController::CanPlay;
  GameController::CanPlay = false;
  if (Plinth::ITimeManager* time = Plinth::TimeManager::Instance()) time->SetIsPaused(true);
  if (engine::Node* overlay = _overlay.Get()) overlay->SetActive(true);
}

void PauseControl::Resume() {
  if (!_paused) return;
  _paused = false;
  GameController::CanPlay = _couldPlay;
  if (Plinth::ITimeManager* time = Plinth::TimeManager::Instance()) time->SetIsPaused(false);
  if (engine::Node* overlay = _overlay.Get()) overlay->SetActive(false);
}

}  // namespace game
