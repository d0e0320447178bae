#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class BoxCollider;
class CapsuleCollider;
class Collider;
class Node;
}  // namespace engine

namespace game {

class UIController;
class WashingMachineController;

// The machine's vacuum, on the machine template. Every frame it looks for clothes and
// swallowable props in a ball just ahead of the machine and draws each one along the vacuum
// path into the machine. Clothes are hidden and kept, oldest first; a prop is turned back,
// thrown out and then costs its damage. DropClothes throws clothes out newest first, and
// loses the attempt when it runs out before the demanded count.
class ClothDetector final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void Update() override;

  // Parents object to the follower and draws it along the vacuum path over duration,
  // shrinking it to finalScale from half-way; finalCallback runs at the end of the path.
  void MoveToVacuum(engine::Node& object, float duration, const engine::Vec3& finalScale,
                    std::function<void()> finalCallback);
  // Throws out count clothes, 0.1 s apart (a routine; several may run at once).
  void DropClothes(int32_t count);
  // Destroys every held cloth and every prop this vacuum took in (on its way in, turning
  // back, or thrown out): they are under the follower, which outlives the machine.
  void ResetDetector();

  [[nodiscard]] const std::vector<engine::Ref<engine::Node>>& Clothes() const { return clothes; }

 private:
  void VacuumCloth(engine::Node& hit);
  void VacuumObstacle(engine::Node& obstacle);
  engine::Routine DropClothesRoutine(int32_t count);

  int clothLayer = 0;
  int obstacleLayer = 0;
  int32_t obstacleLayerValue = 11;
  float offset = 5.0f;
  engine::Vec3 detectorRayCastDirection{1.0f, 0.0f, 0.0f};
  engine::Ref<WashingMachineController> washingMachineController;
  engine::Ref<engine::Node> clothesParent;
  float vacuumDuration = 1.0f;
  engine::Ref<engine::BoxCollider> machineCollider;
  engine::Vec3 dropForce{10.0f, 1.0f, 0.0f};
  engine::Vec3 endClothScale{0.1f, 0.0f, 0.1f};
  std::vector<engine::Ref<engine::Node>> clothes;
  std::vector<engine::Ref<engine::CapsuleCollider>> innerColliders;
  engine::Ref<UIController> _uiController;

  std::vector<engine::Collider*> _found;          // the query's results, kept to allocate once
  std::vector<engine::Ref<engine::Node>> _props;  // the props taken in this attempt
};

}  // namespace game
