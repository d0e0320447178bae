#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Material;
class Node;
}  // namespace engine

namespace game {

class CameraFollow;
class LevelSettings;
class MultipliersController;
class UIController;
class WashingMachineController;

// The finish area at the end of a level. The first collider tagged "Player" to enter its
// trigger ends the run, once: every later entry (a second collider of the machine, a cloth
// thrown out, a prop) does nothing, and so does a machine whose attempt was lost before it
// got here. The finish, in order:
//   closes the level  CanPlay off, the restart button hidden, the complete event sent with
//                     the stored level number ("Win on level: N");
//   stores the win    CalculateGems over the clothes carried gives the multiplier; in one
//                     write N + 1 is stored, the balance rises by the clothes' reward plus
//                     (multiplier - 1) x the gems picked up (they were already counted once
//                     at pick-up), and the index of the next level in the list is stored;
//                     both sums stop at the largest 32-bit value, the balance never goes
//                     below 0;
//   builds the pile   one clean cloth per cloth carried, coloured from the palette without
//                     repeats until it is used up, hidden at the spawn point;
//   lands the machine the camera turns to the pile, the machine stops, turns upright and
//                     moves to its landing spot;
//   drops the clothes one by one along a curve whose top rises with the pile, flashes the
//                     band reached (x2 and up), opens the reward panel and reports the win.
// The reward and the level number are stored before anything else can fail, so bad content
// (no clean-cloth template, an empty palette, too few bands) costs a picture, never progress:
// an empty palette gives white clothes and one warning; a band missing for the multiplier
// skips the flash with one warning; the level still ends with the panel and the win.
class VictoryZone final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // Puts the curve back where it started and removes the clean clothes.
  void ResetZone();

  // The clothes' reward (clothes x multiplier) and the multiplier of the last finish.
  [[nodiscard]] int32_t AchievedGems() const { return achievedGems; }
  [[nodiscard]] int32_t Multiplier() const { return multiplier; }
  [[nodiscard]] bool Finished() const { return _finished; }
  [[nodiscard]] const std::vector<engine::Ref<engine::Node>>& CleanClothes() const {
    return _cleanClothes;
  }
  [[nodiscard]] engine::Node* CurvePoint(int index) const;

 private:
  void Finish();
  void CreateCleanClothes(int32_t count);
  void Land();
  engine::Routine VictoryTowerRoutine();
  // Starts the band's two flashes; false (with a warning) when there is no band to flash.
  bool FlashBand();
  engine::Color RandomizeColor();

  engine::Ref<MultipliersController> _multipliersController;
  engine::Ref<LevelSettings> _levelSettings;
  engine::Ref<engine::Node> machineLandingPos;
  engine::Ref<engine::Node> pileSpawnPoint;
  engine::Ref<engine::Node> endGameCameraPos;
  std::array<engine::Ref<engine::Node>, 3> curvePointsTransforms;
  float dropDuration = 0.2f;
  float machineLandingDuration = 1.0f;
  std::vector<engine::Color> _colors;
  engine::Ref<engine::Node> cleanClothesParent;

  engine::Ref<UIController> _uiController;
  engine::Ref<CameraFollow> _cameraFollow;
  engine::Ref<WashingMachineController> _washingMachineController;
  std::array<engine::Vec3, 3> initialCurvePositions{};
  std::vector<engine::Color> _usedColors;
  std::vector<engine::Ref<engine::Node>> _cleanClothes;
  int32_t achievedGems = 0;
  int32_t multiplier = 1;

  bool _finished = false;
  bool _flashEnded = false;
  bool _warnedEmptyPalette = false;
};

}  // namespace game
