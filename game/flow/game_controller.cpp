/*
 * Drives an attempt through a phase and the shared CanPlay flag, and passes each change on to the
 * scene's controllers. StartLevel sets machine, particles and screens going, Lose or a finish
 * ending in Win closes play, and Restart rebuilds the level and puts the parts back in place. The
 * methods test a reference before using it, so a scene without one of the controllers skips that
 * step. Restart relies on the machine position that Start recorded.
 */
#include "game/flow/game_controller.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "game/analytics/analytics_manager.h"
#include "game/audio/game_sounds.h"
#include "game/flow/game_state.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/flow/prefab_keeper.h"
#include "game/flow/stored_progress.h"
#include "game/machine/camera_follow.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/particle_systems_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"

ENGINE_REGISTER_COMPONENT(game::GameController)
// The actions the screens' controls are bound to in the scene.
ENGINE_REGISTER_ACTION(game::GameController, StartLevel)
ENGINE_REGISTER_ACTION(game::GameController, Restart)

namespace game {
engine::Node* GameController::KillZone() const {
  return killZone.Get();
}
CameraFollow* GameController::CameraFollow() const {
  return cameraFollow.Get();
}
ParticleSystemsController* GameController::ParticleSystems() const {
  return _particleSystems.Get();
}
UIController* GameController::UIController() const {
  return _uiController.Get();
}
WashingMachineController* GameController::WashingMachine() const {
  return _washingMachine.Get();
}
ClothDetector* GameController::ClothDetector() const {
  return _clothDetector.Get();
}
LevelController* GameController::LevelController() const {
  return _levelController.Get();
}
PrefabKeeper* GameController::PrefabKeeper() const {
  return _keeper.Get();
}

void GameController::Reflect(engine::Fields& f) {
  f("killZone", killZone);
  f("cameraFollow", cameraFollow);
  f("_particleSystems", _particleSystems);
  f("_uiController", _uiController);
  f("_washingMachine", _washingMachine);
  f("_clothDetector", _clothDetector);
  f("_levelController", _levelController);
  f("machineStartPos", machineStartPos);
  f("_keeper", _keeper);
}

void GameController::Awake() {
  // A controller that cannot claim the single instance must leave CanPlay alone: the flag is
  // static, so it belongs to the controller that holds the claim.
  if (!ClaimInstance()) return;
  CanPlay = false;  // a fresh game scene starts on its start screen
}

void GameController::Start() {
  // The level's own kill zone replaces the one set in the scene; without level settings the
  // scene's value stays.
  if (_levelController && _levelController->CurrentSettings()) {
    killZone = _levelController->CurrentSettings()->KillZone;
  }
  if (_washingMachine && _washingMachine->machine) {
    machineStartPos = _washingMachine->machine->Position();
  }
  if (!_clothDetector) FindClothDetector();
}

void GameController::FindClothDetector() {
  // Cleared first, so that without a machine the result is null and not the detector of an earlier
  // search.
  _clothDetector = nullptr;
  if (_washingMachine && _washingMachine->machine) {
    _clothDetector = _washingMachine->machine->GetComponentInChildren<game::ClothDetector>(true);
  }
}

bool GameController::AttemptOver() const {
  // A finish without this controller's EnterFinish turns CanPlay off during play, too.
  return _phase == Phase::Finishing || _phase == Phase::Lost || _phase == Phase::Won ||
         (_phase == Phase::Playing && !CanPlay);
}

void GameController::StartLevel() {
  // Set before the machine moves, so code reached from that first move already sees an attempt in
  // play.
  CanPlay = true;
  _phase = Phase::Playing;
  if (_washingMachine) _washingMachine->Move();
  if (_particleSystems) _particleSystems->StartVacuuming();
  if (_uiController) {
    _uiController->EnableStartScreen(false);
    _uiController->ShowUpClothCounter();
  }
  const int32_t level = StoredLevelNumber();
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) {
    analytics->SendLevelStartEvent(level);
  }
  engine::Log::Info(fmt::format("Start level: {}", level));
}

void GameController::EnterFinish() {
  CanPlay = false;
  // Only a running attempt moves to Finishing. One that is already Lost keeps its phase, so
  // Restart is not blocked for it.
  if (_phase == Phase::Playing) _phase = Phase::Finishing;
}

void GameController::Win() {
  CanPlay = false;
  // Set whatever the phase was, so a finish that closed play without EnterFinish also ends in Won.
  _phase = Phase::Won;
  PlaySound(engine::AudioClips::kWin);
  if (_uiController) _uiController->EnableWinScreen(true);
}

void GameController::Lose() {
  // A clothes drop that is still running can call this after the attempt has ended; returning here
  // keeps it from showing a second screen or sending another fail event.
  if (AttemptOver()) return;
  CanPlay = false;
  _phase = Phase::Lost;
  PlaySound(engine::AudioClips::kLose);
  if (_clothDetector) _clothDetector->SetEnabled(false);
  if (_uiController) {
    _uiController->EnableLoseScreen(true);
    _uiController->HideClothCounter();
  }
  const int32_t level = StoredLevelNumber();
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) {
    analytics->SendLevelFailEvent(level);
  }
  engine::Log::Info(fmt::format("Lose on level: {}", level));
}

void GameController::Restart() {
  // From the finish line until the win screen the win is stored and the pile is dropping: a
  // restart now would rebuild the level as a loss and take back part of the stored win.
  if (_phase == Phase::Finishing) return;
  CanPlay = false;
  if (_particleSystems) _particleSystems->StopVacuuming();
  // The visible win screen is what tells a win from a loss, so it is read before it is hidden.
  // Everything else counts as a loss, a restart in mid-play included.
  GameState outcome = GameState::Lose;
  if (_uiController && _uiController->WinScreenEnabled()) {
    _uiController->EnableWinScreen(false);
    outcome = GameState::Win;
  } else if (_uiController) {
    // Gems enter the balance at pick-up, so an attempt that was not won gives them back: 7
    // collected become a change of -7.
    _uiController->ChangeGemBalance(-_uiController->GemsCollected(), false);
    if (_uiController->LoseScreenEnabled()) _uiController->EnableLoseScreen(false);
    _uiController->HideClothCounter();
  }
  if (_levelController) {
    _levelController->ChangeLevel(outcome);
    LevelSettings* settings = _levelController->CurrentSettings();
    killZone = settings ? settings->KillZone : engine::Ref<engine::Node>();
  }
  // The level UI is renewed after ChangeLevel, so whatever it reads from the level comes from the
  // new one.
  if (_uiController) {
    _uiController->EnableStartScreen(true);
    _uiController->ResetLevelUI();
    _uiController->SetLevelLength();
  }
  // Runs before the new search below, while the reference still names the detector that holds the
  // last attempt's clothes.
  if (_clothDetector) _clothDetector->ResetDetector();
  if (_washingMachine) _washingMachine->ResetWashingMachineState(machineStartPos);
  FindClothDetector();
  if (cameraFollow) {
    cameraFollow->ResetCamera();
    // Passing no end position puts the camera's finish viewpoint at the world origin until a
    // finish supplies one.
    cameraFollow->ChangeFollowedObject(_washingMachine ? _washingMachine->machine.Get() : nullptr,
                                       nullptr);
  }
  _phase = Phase::Ready;
}

}  // namespace game
