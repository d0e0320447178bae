/*
 * Steers a physics body one frame at a time and reacts to its contacts. Each playable frame moves
 * the follower to the body, clamps the fall, turns a tap into a jump with a flip, and records
 * whether the body is airborne. The flip lives in one shared tween handle, which a new jump, a
 * contact or a rebuild kills before doing its own work. Contacts arrive from a second component on
 * the machine, which looks up the node tree for the controller. Start must have filled the
 * material lists before an obstacle hit can flash them.
 */
#include "game/machine/washing_machine_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/rigidbody2d_tweens.h"
#include "engine/render/material.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "engine/tween/tweens.h"
#include "framework/haptics/taptic_manager.h"
#include "framework/util/tween_extensions.h"
#include "game/audio/game_sounds.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"

ENGINE_REGISTER_COMPONENT(game::WashingMachineController)
ENGINE_REGISTER_COMPONENT(game::WashingMachineBody)

namespace game {
namespace {

// A contact whose normal leans less than this towards the vertical touches the machine's side.
constexpr float kWallNormal = 0.5f;

void Pulse(Plinth::TapticType type) {
  if (Plinth::TapticManager* haptics = Plinth::TapticManager::Instance()) haptics->Call(type);
}

}  // namespace

void WashingMachineController::Reflect(engine::Fields& f) {
  f("follower", follower);
  f("clothVacuumStartPos", clothVacuumStartPos);
  f("clothVacuumEndPos", clothVacuumEndPos);
  f("machineRigidbody", machineRigidbody);
  f("machine", machine);
  f("machinePrefab", machinePrefab);
  f("jumpForce", jumpForce);
  f("_goingUp", _goingUp);
  f("canMove", canMove);
  f("machineMaterials", machineMaterials);
  f("_rotationDuration", _rotationDuration);
  f("maxGravityVelocity", maxGravityVelocity);
}

void WashingMachineController::Start() {
  // Both lists are emptied and filled together, and a name that fails to load is skipped in both,
  // so one index means the same material in each.
  _materials.clear();
  _previousEmissionColors.clear();
  for (const std::string& name : machineMaterials) {
    auto loaded = engine::Materials::Load(name);
    if (!loaded) {
      engine::Log::Error(loaded.error());
      continue;
    }
    _materials.push_back(loaded.value());
    _previousEmissionColors.push_back(loaded.value()->GetColor(engine::Material::kEmissionColor));
  }
}

bool WashingMachineController::TapThisFrame() const {
  const engine::InputSystem& input = engine::InputSystem::Of(GetWorld());
  // A press that began on a button (the restart control) is the UI's, not a tap.
  if (input.PointerDown(0) && !input.PointerTakenByUi()) return true;
  // Still checked when the UI has taken the pointer press, so Space jumps in that frame too.
  return input.KeyDown(engine::Key::Space);
}

void WashingMachineController::Update() {
  // When play is off or steering is locked the whole step is skipped: the follower stays put, the
  // fall is not clamped and _goingUp keeps its last value.
  if (!GameController::CanPlay || !canMove) return;
  engine::Rigidbody2D* body = machineRigidbody.Get();
  if (!body) return;
  if (engine::Node* follow = follower.Get()) {
    const engine::Vec2 at = body->Position();
    follow->SetPosition({at.x, at.y, follow->Position().z});
  }
  const engine::Vec2 velocity = body->Velocity();
  // Both numbers are negative when falling, so "less" means faster: with a limit of -15, a speed
  // of -20 becomes -15 while x is kept.
  if (velocity.y < maxGravityVelocity) body->SetVelocity({velocity.x, maxGravityVelocity});
  if (TapThisFrame()) Move();
  _goingUp = !body->IsTouching();
}

void WashingMachineController::Move() {
  // An earlier flip has to go first, or two tweens would drive the same body's rotation.
  Plinth::TweenExtensions::KillIfPlaying(_currentTween, false);
  Pulse(Plinth::TapticType::ImpactLight);
  PlaySound(engine::AudioClips::kJump);
  engine::Rigidbody2D* body = machineRigidbody.Get();
  if (!body || !machine) return;
  body->SetVelocity(TapVelocity());
  const float tilt = engine::SignedAngle(machine->Up(), {0, 1, 0}, {0, 0, 1});
  // Ends on an upright angle whatever turns have piled up. A body at -330 leans 30 degrees, so
  // tilt is -30 and the target is -30 - 360 - 330 = -720, exactly two turns.
  const float target = tilt - 360.0f + body->Rotation();
  // The flip drives the angle; the spin the body had before (tipping over on landing) is
  // only held off during it and would turn the machine on once it is upright again.
  _currentTween = engine::Rigidbody2DTweens::Rotation(*body, target, _rotationDuration)
                      .SetDelay(0.05f)
                      .OnComplete([ref = engine::Ref<engine::Rigidbody2D>(body)] {
                        if (engine::Rigidbody2D* flipped = ref.Get())
                          flipped->SetAngularVelocity(0.0f);
                      });
}

engine::Vec2 WashingMachineController::TapVelocity() const {
  const engine::Vec2 full{jumpForce.x, jumpForce.y};
  const engine::Rigidbody2D* body = machineRigidbody.Get();
  GameController* game = GameController::Instance();
  const LevelSettings* level =
      game && game->LevelController() ? game->LevelController()->CurrentSettings() : nullptr;
  if (!body || !level) return full;
  const float fall = -engine::Physics2D::Of(GetWorld()).Gravity().y * body->GravityScale();
  // With no downward pull there is no height at which the climb ends, and a pull of 0 would make
  // the root below 0 and cancel the jump.
  if (fall <= 0.0f) return full;
  // Never negative, so a body above the ceiling gets no lift but keeps its forward speed. With a
  // pull of 20 and 1.6 of room the root is 8, which replaces a jump of 9; with 4 of room it is
  // about 12.6, so the full 9 stands.
  const float room = std::max(level->JumpCeiling() - body->Position().y, 0.0f);
  // The speed whose climb under gravity ends exactly at the ceiling.
  return {jumpForce.x, std::min(jumpForce.y, std::sqrt(2.0f * fall * room))};
}

void WashingMachineController::OnMachineCollision() {
  Plinth::TweenExtensions::KillIfPlaying(_currentTween, false);
  if (engine::Rigidbody2D* body = machineRigidbody.Get()) {
    body->SetVelocity({0.0f, 0.0f});
    body->SetAngularVelocity(0.0f);
  }
}

void WashingMachineController::ReactOnObstacle() {
  Pulse(Plinth::TapticType::ImpactHeavy);
  // The lock makes Update return early, so a tap cannot overwrite the knock-back velocity.
  canMove = false;
  Blink();
  engine::Tweens::DelayedCall(*this, 1.0f, [self = engine::Ref<WashingMachineController>(this)] {
    if (self) self->canMove = true;
  });
}

void WashingMachineController::Blink() {
  engine::Ref<WashingMachineController> self = this;
  // Two loops turn the materials white at about 0.25 s and 0.5 s, each restored 0.1 s later, so
  // the flashing ends before the one-second lock does.
  engine::Tweens::DelayedCall(*this, 0.25f, [self] {
    if (!self) return;
    for (size_t i = 0; i < self->_materials.size(); ++i) {
      engine::Material& material = *self->_materials[i];
      material.EnableKeyword(engine::Material::kEmissionKeyword);
      material.SetColor(engine::Material::kEmissionColor, engine::Color::White());
      engine::Tweens::DelayedCall(*self, 0.1f, [self, i] {
        if (!self || i >= self->_materials.size()) return;
        // The colour comes from the list saved in Start, not from the material, so overlapping
        // flashes cannot store white as the colour to return to.
        self->_materials[i]->SetColor(engine::Material::kEmissionColor,
                                      self->_previousEmissionColors[i]);
      });
    }
  }).SetLoops(2);
}

void WashingMachineController::ResetWashingMachineState(const engine::Vec3& startPos) {
  _goingUp = false;
  Plinth::TweenExtensions::KillIfPlaying(_currentTween, false);
  if (engine::Node* old = machine.Get()) {
    old->SetActive(false);
    GetWorld().Destroy(*old);
  }
  // Cleared before the template check, so if there is nothing to rebuild from, Update and Move
  // find no body and return.
  machine = nullptr;
  machineRigidbody = nullptr;
  const engine::Template* prefab = machinePrefab.Get();
  if (!prefab) {
    engine::Log::Error(fmt::format("{}: no machine template to rebuild from", GetNode().Name()));
    return;
  }
  // Made as a child of this node, which is what lets the new body's contacts find this controller
  // through its parents.
  engine::Node& made =
      engine::Instantiate(GetWorld(), *prefab, startPos, engine::kIdentity, &GetNode());
  machine = made;
  machineRigidbody = made.GetComponent<engine::Rigidbody2D>();
}

void WashingMachineBody::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // A wall beside a machine that is taking off is not a landing: stopping there would leave a
  // machine resting against a step's side stuck for good, each jump stopped by the corner its
  // flip turns into the wall. The physics keeps it out of the wall; it climbs past the edge.
  const engine::Rigidbody2D* body = collision.ownRigidbody.Get();
  const bool beside = std::abs(collision.normal.y) < kWallNormal;
  // Falling or resting against a wall still stops the flip; only an upward-moving body is let
  // past. A normal with y of 0.2 counts as a wall, one with y of 1 as a landing.
  if (beside && body && body->Velocity().y > 0.0f) return;
  if (auto* controller = GetComponentInParent<WashingMachineController>()) {
    controller->OnMachineCollision();
  }
}

}  // namespace game
