/*
 * Runs the end of a won level, from the machine entering the trigger to GameController::Win.
 * OnTriggerEnter lets one entry through to Finish, which ends play, works out and stores the
 * reward, prepares hidden clothes and calls Land. When the landing move completes,
 * VictoryTowerRoutine drops the clothes one by one, flashes the reached band, shows the panel and
 * reports the win. The multiplier and achievedGems set in Finish are read again by that routine.
 * The curve points climb with the pile, and ResetZone returns them to the positions saved in
 * Start.
 */
#include "game/finish/victory_zone.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/template.h"
#include "engine/tween/tweens.h"
#include "game/analytics/analytics_manager.h"
#include "game/audio/game_sounds.h"
#include "game/finish/multipliers_controller.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/flow/prefab_keeper.h"
#include "game/flow/stored_progress.h"
#include "game/machine/camera_follow.h"
#include "game/machine/gem.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/start_screen.h"
#include "game/ui/ui_controller.h"

ENGINE_REGISTER_COMPONENT(game::VictoryZone)

namespace game {

namespace {

constexpr float kCleanClothStartScale = 0.5f;
constexpr float kCleanClothGrow = 0.5f;
// Flight time and drop interval are both shares of dropDuration. The interval is half the flight,
// so a cloth sets off when the one before it is halfway: with a dropDuration of 1 s, flights last
// 0.55 s and start 0.275 s apart.
constexpr float kFlightShare = 0.55f;
constexpr float kDropInterval = 0.275f;
constexpr int kPathResolution = 10;
constexpr float kSpawnPointRise = 0.05f;
constexpr float kPileRise = 0.5f;
constexpr float kFlashDelay = 0.25f;
constexpr int kFlashCount = 2;
constexpr float kFlashLit = 0.1f;
// The bands start at x2, so a multiplier of 1 has no band to flash.
constexpr int kLowestBandMultiplier = 2;

}  // namespace

void VictoryZone::Reflect(engine::Fields& f) {
  f("_multipliersController", _multipliersController);
  f("_levelSettings", _levelSettings);
  f("machineLandingPos", machineLandingPos);
  f("pileSpawnPoint", pileSpawnPoint);
  f("endGameCameraPos", endGameCameraPos);
  f("curvePointsTransforms", curvePointsTransforms);
  f("dropDuration", dropDuration);
  f("machineLandingDuration", machineLandingDuration);
  f("_colors", _colors);
  f("cleanClothesParent", cleanClothesParent);
}

// Without a GameController the three references stay unset, which is why the later steps test them
// before use. The saved curve positions are what ResetZone goes back to, so they must be taken
// before the first cloth drops.
void VictoryZone::Start() {
  if (GameController* game = GameController::Instance()) {
    _uiController = game->UIController();
    _cameraFollow = game->CameraFollow();
    _washingMachineController = game->WashingMachine();
  }
  for (size_t i = 0; i < curvePointsTransforms.size(); ++i) {
    if (curvePointsTransforms[i]) initialCurvePositions[i] = curvePointsTransforms[i]->Position();
  }
}

// A negative index turns into a huge size_t, so at() rejects it just like one past the end. The
// result is null when the point is not assigned.
engine::Node* VictoryZone::CurvePoint(int index) const {
  return curvePointsTransforms.at(static_cast<size_t>(index)).Get();
}

void VictoryZone::OnTriggerEnter(engine::Collider& other) {
  // Only the machine finishes, and only once: anything else entering is no finish, and
  // neither is a machine that lost the attempt before it got here (it flies on).
  if (_finished || !other.GetNode().CompareTag("Player")) return;
  GameController* game = GameController::Instance();
  if (game && game->AttemptOver()) return;
  // Set before Finish runs, so that a further trigger entry cannot store the win a second time.
  _finished = true;
  Finish();
}

void VictoryZone::Finish() {
  GameController::CanPlay = false;
  if (GameController* game = GameController::Instance()) game->EnterFinish();
  UIController* ui = _uiController.Get();
  if (ui && ui->StartScreen()) ui->StartScreen()->HideRestartButton();

  const int32_t level = StoredLevelNumber();
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) {
    analytics->SendLevelCompleteEvent(level);
  }
  engine::Log::Info("Win on level: " + std::to_string(level));

  const int32_t clothes = ui ? ui->ClothCollected() : 0;
  const int32_t gems = ui ? ui->GemsCollected() : 0;
  // Stays 1 when there are no level settings; the gem pick-ups then add nothing to the reward
  // below, since their factor is multiplier - 1.
  multiplier = 1;
  if (_levelSettings) {
    achievedGems = _levelSettings->CalculateGems(clothes, multiplier);
  } else {
    engine::Log::Error(fmt::format("Victory zone '{}' has no level settings: the reward is x1.",
                                   GetNode().Name()));
    achievedGems = clothes;
  }
  // The pick-ups were counted once while playing; the multiplier brings them to its multiple.
  const int64_t reward = int64_t{achievedGems} + int64_t{gems} * (multiplier - 1);
  // The next level is decided now and stored with the win, so that closing the game on the
  // win screen opens the next level, not the one just won.
  GameController* controller = GameController::Instance();
  LevelController* levels = controller ? controller->LevelController() : nullptr;
  if (Plinth::DataContainer* progress = StoredProgress()) {
    // With no level controller to choose the next level, the stored prefab index is kept as it is.
    StoreWin(reward, levels ? levels->NextLevelIndex() : progress->PrefabIndex());
  }

  CreateCleanClothes(clothes);

  if (_cameraFollow) {
    // The camera follows the third curve point, which VictoryTowerRoutine raises with each cloth,
    // so the view climbs along with the pile.
    _cameraFollow->ChangeFollowedObject(curvePointsTransforms[2].Get(), endGameCameraPos.Get());
    _cameraFollow->ChangeCameraMode(CameraMode::EndGame);
  }
  WashingMachineController* machine = _washingMachineController.Get();
  if (machine && machine->machineRigidbody) {
    engine::Rigidbody2D& body = *machine->machineRigidbody;
    // Leftover speed and spin are taken off the body before Land starts its tweens.
    body.SetVelocity({0.0f, 0.0f});
    body.SetAngularVelocity(0.0f);
  }
  if (GameController* game = GameController::Instance()) {
    if (ParticleSystemsController* effects = game->ParticleSystems()) effects->StopVacuuming();
  }
  if (machine && machine->machineRigidbody) machine->machineRigidbody->SetFreezeRotation(true);

  Land();
}

// Creates the whole pile up front, inactive and at the spawn point; VictoryTowerRoutine switches
// the clothes on in list order. A count of zero or a missing template leaves the list empty, and
// the routine then goes straight on to the flash and the panel.
void VictoryZone::CreateCleanClothes(int32_t count) {
  _cleanClothes.clear();
  if (count <= 0) return;
  GameController* game = GameController::Instance();
  PrefabKeeper* keeper = game ? game->PrefabKeeper() : nullptr;
  const engine::Template* model =
      keeper && !keeper->CleanClothes().empty() ? keeper->CleanClothes()[0].Get() : nullptr;
  if (!model) {
    engine::Log::Error(fmt::format(
        "Victory zone '{}': no clean-cloth template in the prefab keeper, the pile stays empty.",
        GetNode().Name()));
    return;
  }
  const engine::Vec3 spawn = pileSpawnPoint ? pileSpawnPoint->Position() : GetNode().Position();
  engine::Node* parent = cleanClothesParent ? cleanClothesParent.Get() : &GetNode();
  _cleanClothes.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    engine::Node& cloth = engine::Instantiate(GetWorld(), *model, spawn, engine::kIdentity, parent);
    cloth.SetLocalScale(engine::Vec3(kCleanClothStartScale));
    // Each cloth's renderer gets its own material, so the tints do not affect each other.
    engine::MeshRenderer* renderer =
        cloth.ChildCount() > 0 ? cloth.Child(0)->GetComponent<engine::MeshRenderer>() : nullptr;
    // Drawn even when the cloth has no renderer, so the palette advances by one for each cloth.
    const engine::Color color = RandomizeColor();
    if (renderer) renderer->material()->SetColor(color);
    cloth.SetActive(false);
    _cleanClothes.emplace_back(cloth);
  }
}

// Deals colours like cards: a drawn colour moves to _usedColors and cannot return until _colors
// runs out and is refilled. Both lists are empty here only if the palette had no colours to begin
// with.
engine::Color VictoryZone::RandomizeColor() {
  if (_colors.empty()) {
    _colors.insert(_colors.end(), _usedColors.begin(), _usedColors.end());
    _usedColors.clear();
  }
  if (_colors.empty()) {
    // This method runs once per cloth, so the flag keeps a large pile from repeating the warning.
    if (!_warnedEmptyPalette) {
      engine::Log::Warning(
          fmt::format("Victory zone '{}' has an empty palette: its clean clothes are white.",
                      GetNode().Name()));
      _warnedEmptyPalette = true;
    }
    return engine::Color::White();
  }
  // 0 to count - 2: the colour standing last is always the last one drawn in a cycle.
  const int count = static_cast<int>(_colors.size());
  // With three colours the range is 0 to 1, with two it is 0 alone, and the third draw takes the
  // colour that is left.
  const int index = engine::Random::Range(0, count - 1);
  const engine::Color color = _colors[static_cast<size_t>(index)];
  _colors.erase(_colors.begin() + index);
  _usedColors.push_back(color);
  return color;
}

void VictoryZone::Land() {
  WashingMachineController* machine = _washingMachineController.Get();
  engine::Node* body = machine ? machine->machine.Get() : nullptr;
  engine::Ref<VictoryZone> self = *this;
  // Holds a Ref, not a bare pointer, because the zone may be gone or disabled by the time the move
  // completes.
  auto startTower = [self] {
    if (self && self->IsActiveAndEnabled()) self->StartRoutine(self->VictoryTowerRoutine());
  };
  // With no machine to land there is no tween to wait for, so the tower starts at once and the win
  // is still reached.
  if (!body) {
    startTower();
    return;
  }
  // Takes half the landing time, so the machine is level by the middle of its move.
  engine::Tweens::Rotate(*body, engine::Vec3(0.0f), machineLandingDuration * 0.5f);
  // Without a landing point the machine moves to where it already is, which still leads to the
  // OnComplete that starts the tower.
  const engine::Vec3 landing = machineLandingPos ? machineLandingPos->Position() : body->Position();
  engine::Tweens::Move(*body, landing, machineLandingDuration).OnComplete(startTower);
}

engine::Routine VictoryZone::VictoryTowerRoutine() {
  if (_uiController) _uiController->HideClothCounter();
  for (const engine::Ref<engine::Node>& ref : _cleanClothes) {
    // A cloth destroyed since its creation is skipped without spending a drop interval.
    if (!ref) continue;
    engine::Node& cloth = *ref;
    cloth.SetActive(true);
    engine::Tweens::Scale(cloth, 1.0f, kCleanClothGrow);
    std::array<engine::Vec3, 4> points{};
    points[0] = pileSpawnPoint ? pileSpawnPoint->Position() : cloth.Position();
    for (size_t i = 0; i < curvePointsTransforms.size(); ++i) {
      // A missing curve point repeats the one before it, so the path always has four valid points:
      // without the second curve point, points[2] equals points[1].
      points[i + 1] = curvePointsTransforms[i] ? curvePointsTransforms[i]->Position() : points[i];
    }
    engine::Tweens::Path(cloth, points, dropDuration * kFlightShare, engine::PathKind::CatmullRom,
                         kPathResolution)
        .OnComplete([] { PlaySound(engine::AudioClips::kLand); });
    co_await engine::Seconds(dropDuration * kDropInterval);
    const engine::Vec3 up(0.0f, 1.0f, 0.0f);
    // Raised only after this cloth's points were read, so the change applies from the next cloth
    // on. After ten clothes the first point is 0.5 higher and the other two are 5 higher.
    if (curvePointsTransforms[0]) curvePointsTransforms[0]->Translate(up * kSpawnPointRise);
    if (curvePointsTransforms[1]) curvePointsTransforms[1]->Translate(up * kPileRise);
    if (curvePointsTransforms[2]) curvePointsTransforms[2]->Translate(up * kPileRise);
  }
  // The order of the test matters: FlashBand subtracts 2 from the multiplier and must not be
  // called below that. When it returns false no flash was started, so nothing would ever end the
  // wait.
  if (multiplier >= kLowestBandMultiplier && FlashBand()) {
    co_await engine::Until([this] { return _flashEnded; });
  }
  if (_uiController) {
    const int32_t gems = _uiController->GemsCollected();
    // The panel shows the full total, while Finish stored it less the pick-ups already counted.
    // For achievedGems 30, multiplier 3 and 4 gems, the panel shows 30 + 3 * 4 = 42 and the stored
    // reward is 30 + 4 * 2 = 38.
    _uiController->ShowCongratulationPanel(multiplier, achievedGems + multiplier * gems);
  }
  if (GameController* game = GameController::Instance()) game->Win();
}

bool VictoryZone::FlashBand() {
  // x2 gives index 0 and x5 gives index 3, matching the order of MultipliersMaterials.
  const size_t band = static_cast<size_t>(multiplier - kLowestBandMultiplier);
  std::shared_ptr<engine::Material> material;
  if (_multipliersController && band < _multipliersController->MultipliersMaterials().size()) {
    material = _multipliersController->MultipliersMaterials()[band];
  }
  // Null covers a missing controller, a multiplier beyond the last band and a band whose renderer
  // is gone.
  if (!material) {
    engine::Log::Warning(fmt::format("Victory zone '{}' has no band for x{}: no flash.",
                                     GetNode().Name(), multiplier));
    return false;
  }
  // Read before the first flash; read inside the callback, it could pick up the white of a flash
  // instead.
  const engine::Color resting = material->GetColor(engine::Material::kEmissionColor);
  // Cleared before the tween starts, since the caller waits on this flag as soon as the method
  // returns true.
  _flashEnded = false;
  engine::Ref<VictoryZone> self = *this;
  engine::Tweens::DelayedCall(*this, kFlashDelay,
                              [self, material, resting] {
                                material->EnableKeyword(engine::Material::kEmissionKeyword);
                                material->SetColor(engine::Material::kEmissionColor,
                                                   engine::Color::White());
                                PlaySound(engine::AudioClips::kFlash);
                                if (!self) return;
                                // Lit for 0.1 s against a delay of 0.25 s, so the band is back at
                                // its resting colour before the next flash.
                                engine::Tweens::DelayedCall(*self, kFlashLit, [material, resting] {
                                  material->SetColor(engine::Material::kEmissionColor, resting);
                                });
                              })
      .SetLoops(kFlashCount)
      .OnComplete([self] {
        if (self) self->_flashEnded = true;
      });
  return true;
}

// Undoes what the tower changed in the scene: the raised curve points and the clothes under
// cleanClothesParent. It relies on Start having saved the positions.
void VictoryZone::ResetZone() {
  for (size_t i = 0; i < curvePointsTransforms.size(); ++i) {
    if (curvePointsTransforms[i]) curvePointsTransforms[i]->SetPosition(initialCurvePositions[i]);
  }
  _cleanClothes.clear();
  if (!cleanClothesParent) return;
  for (engine::Node* child : cleanClothesParent->Children()) GetWorld().Destroy(*child);
}

}  // namespace game
