/*
 * Turns contact with level hazards into consequences for the machine. Saws and spikes pass their
 * collision, with their own jumpForce and damage, to HitMachine, which looks up the controller
 * above the touched node, knocks the machine back through it and takes clothes through
 * GameController. Destroyer works from a trigger instead and goes straight to GameController to
 * lose the attempt.
 */
#include "game/machine/obstacles.h"

#include "engine/core/node.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/collision.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/tween/tweens.h"
#include "game/audio/game_sounds.h"
#include "game/flow/game_controller.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/washing_machine_controller.h"

ENGINE_REGISTER_COMPONENT(game::CircularSaw)
ENGINE_REGISTER_COMPONENT(game::Spikes)
ENGINE_REGISTER_COMPONENT(game::Destroyer)

namespace game {

void Obstacle::Reflect(engine::Fields& f) {
  f("damage", damage);
}

void VacuumedObstacle::Reflect(engine::Fields& f) {
  Obstacle::Reflect(f);
  f("vacuumScale", vacuumScale);
}

void HitMachine(const engine::Collision& collision, const engine::Vec3& jumpForce, int32_t damage) {
  engine::Node* other = collision.GetNode();
  if (!other || !other->CompareTag("Player")) return;
  auto* machine = other->GetComponentInParent<WashingMachineController>();  // up from the body
  if (!machine) return;
  PlaySound(engine::AudioClips::kHit);
  if (engine::Rigidbody2D* body = machine->machineRigidbody.Get()) {
    body->SetVelocity({jumpForce.x, jumpForce.y});
  }
  machine->ReactOnObstacle();
  // Outside play the hit still sounds, knocks back and locks steering; the loss of clothes is what
  // gets skipped.
  if (!GameController::CanPlay) return;
  if (GameController* game = GameController::Instance(); game && game->ClothDetector()) {
    game->ClothDetector()->DropClothes(damage);
  }
}

void CircularSaw::Reflect(engine::Fields& f) {
  Obstacle::Reflect(f);
  f("movingParts", movingParts);
  f("sawTransform", sawTransform);
  f("moving", moving);
  f("duration", duration);
  f("leftPos", leftPos);
  f("rightPos", rightPos);
  f("jumpForce", jumpForce);
}

void CircularSaw::Start() {
  // One loop is two moves of duration seconds each, so the default of 2 s gives a 4 s cycle. With
  // either end missing the saw stays in place but still spins.
  if (moving && movingParts && leftPos && rightPos) {
    engine::Tweens::Sequence(*this)
        .Append(engine::Tweens::Move(*movingParts, leftPos->Position(), duration))
        .Append(engine::Tweens::Move(*movingParts, rightPos->Position(), duration))
        .SetLoops(-1, engine::LoopType::Restart);
  }
  if (engine::Node* blade = sawTransform.Get()) {
    // Incremental makes each loop go on from the last one's end: 0 to 180, then 180 to 360
    // degrees. At 0.25 s a loop that is two full turns a second.
    engine::Tweens::Rotate(*blade, blade->EulerAngles() + engine::Vec3(0.0f, 0.0f, 180.0f), 0.25f)
        .SetLoops(-1, engine::LoopType::Incremental);
  }
}

void CircularSaw::OnCollisionEnter(const engine::Collision& collision) {
  HitMachine(collision, jumpForce, damage);
}

void Spikes::Reflect(engine::Fields& f) {
  Obstacle::Reflect(f);
  f("jumpForce", jumpForce);
}

void Spikes::OnCollisionEnter(const engine::Collision& collision) {
  HitMachine(collision, jumpForce, damage);
}

void Destroyer::OnTriggerEnter(engine::Collider& other) {
  engine::Node& node = other.GetNode();
  if (node.CompareTag("Player")) {
    if (GameController* game = GameController::Instance()) game->Lose();
    // Returning here keeps the player's node active, even when there is no GameController to take
    // the loss.
    return;
  }
  node.SetActive(false);
}

}  // namespace game
