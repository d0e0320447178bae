#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Material;
class Node;
class Rigidbody2D;
struct Collision2D;
}  // namespace engine

namespace game {

// Steers the player's machine, a 2D body that is a child of this component's node. Every
// tap (primary pointer button, or Space) replaces the body's velocity with jumpForce and
// turns it through one full clockwise flip that ends upright and not turning; the fall speed
// is clamped at maxGravityVelocity. A hit by an obstacle locks steering for one second while
// the machine flashes white twice. The follower tracks the body without turning, so what the vacuum
// swallows does not tumble with the flips.
// Near the level's jump ceiling a tap lifts the machine only up to it (none at or above it),
// so fast taps glide along the course instead of climbing off it.
class WashingMachineController final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void Update() override;

  [[nodiscard]] engine::Node* Follower() const { return follower.Get(); }
  [[nodiscard]] engine::Node* ClothVacuumStartPos() const { return clothVacuumStartPos.Get(); }
  [[nodiscard]] engine::Node* ClothVacuumEndPos() const { return clothVacuumEndPos.Get(); }
  // The body touches nothing (it is in the air); updated by the steering frame only.
  [[nodiscard]] bool GoingUp() const { return _goingUp; }
  [[nodiscard]] bool CanMove() const { return canMove; }
  // The velocity a tap gives the machine, and the fastest it falls.
  [[nodiscard]] const engine::Vec3& JumpForce() const { return jumpForce; }
  [[nodiscard]] float MaxGravityVelocity() const { return maxGravityVelocity; }
  // The velocity a tap gives the body now: jumpForce, its upward part lowered to what just
  // reaches the level's jump ceiling when that is nearer than a full jump (none above it).
  [[nodiscard]] engine::Vec2 TapVelocity() const;
  [[nodiscard]] const engine::TweenHandle& CurrentTween() const { return _currentTween; }

  // One jump and flip.
  void Move();
  // Locks steering for 1 s and flashes the machine; obstacles call it after the knock-back.
  void ReactOnObstacle();
  // Replaces the machine node with a fresh copy of machinePrefab at startPos, upright.
  void ResetWashingMachineState(const engine::Vec3& startPos);
  // The machine's body began to touch something: the flip stops where it is.
  void OnMachineCollision();

  engine::Ref<engine::Rigidbody2D> machineRigidbody;
  engine::Ref<engine::Node> machine;

 private:
  void Blink();
  [[nodiscard]] bool TapThisFrame() const;

  engine::Ref<engine::Node> follower;
  engine::Ref<engine::Node> clothVacuumStartPos;
  engine::Ref<engine::Node> clothVacuumEndPos;
  engine::TemplateRef machinePrefab;
  engine::Vec3 jumpForce{4.0f, 9.0f, 0.0f};
  bool _goingUp = false;
  bool canMove = true;
  engine::TweenHandle _currentTween;
  // Names of the shared materials of the machine's renderers that flash.
  std::vector<std::string> machineMaterials;
  float _rotationDuration = 0.5f;
  float maxGravityVelocity = -15.0f;
  std::vector<engine::Color> _previousEmissionColors;
  std::vector<std::shared_ptr<engine::Material>> _materials;
};

// On the machine template's root: hands the body's 2D contacts to the controller above it.
class WashingMachineBody final : public engine::Component {
 public:
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
