#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "framework/single_instance.h"

namespace engine {
class Node;
}

namespace game {

class CameraFollow;
class ClothDetector;
class LevelController;
class ParticleSystemsController;
class PrefabKeeper;
class UIController;
class WashingMachineController;

// The hub of the game scene: it holds the scene's controllers, owns CanPlay and moves an
// attempt through its states.
//
//   Ready    --StartLevel-->  Playing  --Lose (saw, spikes, kill volume)-->  Lost
//                               |  machine enters the finish (EnterFinish)
//                               v
//                           Finishing  --Win (the pile has landed)-->  Won
//   Playing, Lost, Won  --Restart-->  Ready
//
// An attempt ends once: a Lose after the attempt was lost, or after the machine entered the
// finish, does nothing, so every attempt shows one screen and reports one outcome.
class GameController final : public engine::Component,
                             public Plinth::SingleInstance<GameController> {
 public:
  // True only while an attempt is being played.
  static inline bool CanPlay = false;

  void Reflect(engine::Fields& f) override;
  void Awake() override;
  void Start() override;

  [[nodiscard]] engine::Node* KillZone() const;
  [[nodiscard]] game::CameraFollow* CameraFollow() const;
  [[nodiscard]] ParticleSystemsController* ParticleSystems() const;
  [[nodiscard]] game::UIController* UIController() const;
  [[nodiscard]] WashingMachineController* WashingMachine() const;
  [[nodiscard]] game::ClothDetector* ClothDetector() const;
  [[nodiscard]] game::LevelController* LevelController() const;
  [[nodiscard]] const engine::Vec3& MachineStartPos() const { return machineStartPos; }
  [[nodiscard]] game::PrefabKeeper* PrefabKeeper() const;

  // Begins the attempt shown on the start screen: the machine makes its first jump at once.
  void StartLevel();
  // The machine has entered the finish: play stops while the finish drops the pile.
  void EnterFinish();
  // Shows the win screen (the finish calls it at the end of its tower).
  void Win();
  // Ends the attempt as lost, once per attempt.
  void Lose();
  // Prepares the next attempt: the next level after a win, the same level otherwise. Does
  // nothing while Finishing: the finish runs to its win screen.
  void Restart();

  // The attempt has been lost, or the machine has entered the finish.
  [[nodiscard]] bool AttemptOver() const;
  // From the finish line until the win screen shows: the win is stored, the pile is dropping.
  [[nodiscard]] bool Finishing() const { return _phase == Phase::Finishing; }

 private:
  enum class Phase { Ready, Playing, Finishing, Lost, Won };

  void FindClothDetector();

  engine::Ref<engine::Node> killZone;
  engine::Ref<game::CameraFollow> cameraFollow;
  engine::Ref<ParticleSystemsController> _particleSystems;
  engine::Ref<game::UIController> _uiController;
  engine::Ref<WashingMachineController> _washingMachine;
  engine::Ref<game::ClothDetector> _clothDetector;
  engine::Ref<game::LevelController> _levelController;
  engine::Vec3 machineStartPos{0.0f};
  engine::Ref<game::PrefabKeeper> _keeper;

  Phase _phase = Phase::Ready;
};

}  // namespace game
