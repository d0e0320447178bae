/*
 * Swallows clothes and props in front of the machine and throws clothes out again when a prop does
 * damage. Update finds colliders in a sphere and sends each to VacuumCloth or VacuumObstacle,
 * which both fly the object inside through MoveToVacuum. A prop is later thrown back out and
 * starts DropClothes, which takes clothes from the end of the held list and loses the attempt when
 * none is left. ResetDetector destroys what is still tracked, so it has to run between attempts.
 */
#include "game/machine/cloth_detector.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/fx/cloth.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics_world.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/tween/tweens.h"
#include "framework/haptics/taptic_manager.h"
#include "game/audio/game_sounds.h"
#include "game/flow/game_controller.h"
#include "game/machine/obstacles.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"

ENGINE_REGISTER_COMPONENT(game::ClothDetector)

namespace game {
namespace {

engine::Cloth* ClothOf(engine::Node& node) {
  // Only the first child is looked at; a node without children or without fabric there gives null,
  // and callers then skip the fabric steps.
  return node.ChildCount() > 0 ? node.Child(0)->GetComponent<engine::Cloth>() : nullptr;
}

void Discard(engine::Node& node) {
  if (engine::World* world = node.GetWorld()) world->Destroy(node);
}

}  // namespace

void ClothDetector::Reflect(engine::Fields& f) {
  f("clothLayer", clothLayer);
  f("obstacleLayer", obstacleLayer);
  f("obstacleLayerValue", obstacleLayerValue);
  f("offset", offset);
  f("detectorRayCastDirection", detectorRayCastDirection);
  f("washingMachineController", washingMachineController);
  f("clothesParent", clothesParent);
  f("vacuumDuration", vacuumDuration);
  f("machineCollider", machineCollider);
  f("dropForce", dropForce);
  f("endClothScale", endClothScale);
  f("clothes", clothes);
  f("innerColliders", innerColliders);
  f("_uiController", _uiController);
}

void ClothDetector::Start() {
  if (GameController* game = GameController::Instance()) {
    // With a game controller present, these three replace whatever the scene had set.
    washingMachineController = game->WashingMachine();
    clothesParent = washingMachineController ? washingMachineController->Follower() : nullptr;
    _uiController = game->UIController();
  }
}

void ClothDetector::Update() {
  if (!machineCollider) return;
  const engine::Vec3 centre = GetNode().Position() + detectorRayCastDirection * offset;
  const float radius = machineCollider->Size().y;
  // The two masks are joined so one query finds both kinds; the layer number tells them apart
  // below.
  engine::Physics::Of(GetWorld()).OverlapSphere(centre, radius, clothLayer | obstacleLayer, _found);
  for (engine::Collider* collider : _found) {
    if (Plinth::TapticManager* haptics = Plinth::TapticManager::Instance()) {
      haptics->Call(Plinth::TapticType::Selection);
    }
    // A disabled collider is not found by the next frame's query, so an object is swallowed and
    // counted once.
    collider->SetEnabled(false);
    engine::Node& node = collider->GetNode();
    if (node.Layer() == obstacleLayerValue) {
      VacuumObstacle(node);
      break;  // the rest are found again next frame if still in reach
    }
    VacuumCloth(node);
  }
}

void ClothDetector::VacuumCloth(engine::Node& hit) {
  // Held from this moment, not from the end of the flight. New clothes go to the end, so the last
  // one swallowed is the first one thrown out.
  clothes.emplace_back(hit);
  if (engine::Cloth* cloth = ClothOf(hit)) {
    // The fabric's old capsules give way to the machine's inner ones, so the cloth collides with
    // the inside of the machine once swallowed.
    cloth->capsuleColliders.clear();
    for (const auto& inner : innerColliders) {
      if (!inner) continue;
      engine::ClothCapsule capsule;
      capsule.node = inner->GetNode();
      capsule.center = inner->Center();
      capsule.radius = inner->Radius();
      capsule.height = inner->Height();
      capsule.direction = static_cast<int>(inner->Direction());
      cloth->capsuleColliders.push_back(capsule);
    }
  }
  if (_uiController) _uiController->IncreaseClothCounter();
  PlaySound(engine::AudioClips::kSwallow);
  engine::Ref<engine::Node> swallowed = hit;
  MoveToVacuum(hit, vacuumDuration * 0.75f, endClothScale, [swallowed] {
    // The cloth is hidden, not destroyed, because DropClothesRoutine shows the same node again.
    if (swallowed) swallowed->SetActive(false);
  });
}

// With a vacuumDuration of 0.8 s the prop tilts for 0.4 s and arrives inside at 0.6 s. It then
// turns back for 0.4 s, is thrown out at 1.0 s while it starts growing to its old scale, and costs
// clothes at 1.1 s.
void ClothDetector::VacuumObstacle(engine::Node& obstacle) {
  // Scale and rotation are taken before any tween starts, since they are what the prop returns to
  // when it is thrown out.
  const engine::Vec3 initialScale = obstacle.LocalScale();
  const engine::Vec3 initialRotation = obstacle.LocalEulerAngles();
  VacuumedObstacle* script = obstacle.GetComponent<VacuumedObstacle>();
  PlaySound(engine::AudioClips::kSwallow);
  const float tilt = static_cast<float>(engine::Random::Range(-90, 45));
  engine::Tweens::Rotate(obstacle, initialRotation + engine::Vec3(tilt, 0.0f, 0.0f),
                         vacuumDuration * 0.5f);
  const engine::Vec3 vacuumScale = script ? script->VacuumScale() : engine::Vec3(0.1f);
  engine::Ref<engine::Node> prop = obstacle;
  // Props destroyed since the last call are dropped from the list, so it does not grow with dead
  // references; the live ones stay for ResetDetector.
  std::erase_if(_props, [](const engine::Ref<engine::Node>& taken) { return !taken; });
  _props.push_back(prop);
  engine::Ref<ClothDetector> self = this;
  engine::Ref<VacuumedObstacle> reaction = script;
  const float half = vacuumDuration * 0.5f;
  // Until it is thrown out the prop's steps are its own (owned by its node) and it is this
  // vacuum's: should the vacuum be gone without a reset, nothing would ever throw it out.
  MoveToVacuum(obstacle, vacuumDuration * 0.75f, vacuumScale,
               [prop, self, reaction, initialScale, initialRotation, half] {
                 if (!prop) return;
                 if (!self) return Discard(*prop);
                 engine::Tweens::Sequence(*prop)
                     .Append(engine::Tweens::Rotate(*prop, initialRotation, half))
                     .Append(engine::Tweens::Scale(*prop, initialScale, half));
                 engine::Tweens::DelayedCall(*prop, half, [prop, self, reaction] {
                   if (!prop) return;
                   if (!self) return Discard(*prop);
                   // The body is added only now, so physics does not act on the prop while the
                   // tweens carry it.
                   auto& body = prop->AddComponent<engine::Rigidbody>();
                   body.AddForce(self->dropForce, engine::ForceMode::VelocityChange);
                   // Copied out as a number, so the later call does not depend on the prop still
                   // existing. A prop without a reaction costs nothing.
                   const int32_t damage = reaction ? reaction->Damage() : 0;
                   // Started on the detector and not on the prop, so the clothes still drop if the
                   // prop is destroyed in the meantime.
                   engine::Tweens::DelayedCall(*self, 0.1f, [self, damage] {
                     if (self) self->DropClothes(damage);
                   });
                   if (reaction) reaction->React();
                 });
               });
}

void ClothDetector::MoveToVacuum(engine::Node& object, float duration,
                                 const engine::Vec3& finalScale,
                                 std::function<void()> finalCallback) {
  // Reparented before the path is built, because the path is in local positions and these depend
  // on the parent.
  if (engine::Node* parent = clothesParent.Get()) object.SetParent(parent, true);
  std::vector<engine::Vec3> path;
  if (washingMachineController) {
    if (engine::Node* start = washingMachineController->ClothVacuumStartPos()) {
      path.push_back(start->LocalPosition());
    }
    if (engine::Node* end = washingMachineController->ClothVacuumEndPos()) {
      path.push_back(end->LocalPosition());
    }
  }
  // Without either marker the object stays where it is for the duration, so the callback still
  // runs.
  if (path.empty()) path.push_back(object.LocalPosition());
  engine::Tween flight = engine::Tweens::LocalPath(object, path, duration);
  // Tied to the flight, not to the sequence, whose shrinking step starts at half the flight and
  // lasts a fixed 0.2 s.
  if (finalCallback) flight.OnComplete(std::move(finalCallback));
  engine::Tweens::Sequence(object)
      .Insert(0.0f, flight)
      .Insert(duration * 0.5f, engine::Tweens::Scale(object, finalScale, 0.2f));
}

void ClothDetector::DropClothes(int32_t count) {
  // No routine is started on an inactive node, so the request is dropped, not postponed.
  if (!GetNode().ActiveInHierarchy()) return;
  StartRoutine(DropClothesRoutine(count));
}

// Throws one cloth every 0.1 s. With 2 held, a count of 2 leaves the machine empty but still
// playing, while a count of 3 throws both and loses on the third pass. A count of 0 does nothing.
engine::Routine ClothDetector::DropClothesRoutine(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (_uiController) _uiController->DecreaseClothCounter();
    // A held cloth can only be gone if something outside destroyed it; it is no longer held.
    while (!clothes.empty() && !clothes.back()) clothes.pop_back();
    if (clothes.empty()) {
      if (GameController* game = GameController::Instance()) game->Lose();
      co_return;
    }
    engine::Node& cloth = *clothes.back();
    PlaySound(engine::AudioClips::kDrop);
    engine::Cloth* fabric = ClothOf(cloth);
    // The fabric is off while the node is rescaled and shown, and comes back on when both are
    // done.
    if (fabric) fabric->SetEnabled(false);
    cloth.SetLocalScale(engine::Vec3(0.85f));
    cloth.SetActive(true);
    if (fabric) fabric->SetEnabled(true);
    auto& body = cloth.AddComponent<engine::Rigidbody>();
    body.AddForce(dropForce, engine::ForceMode::VelocityChange);
    engine::Ref<engine::Node> thrown = cloth;
    engine::Tweens::Scale(cloth, 0.25f, vacuumDuration).OnComplete([thrown] {
      if (!thrown) return;
      // Detached after shrinking, so for its last 3 seconds it no longer moves with the machine.
      thrown->SetParent(nullptr, true);
      if (engine::World* world = thrown->GetWorld()) world->Destroy(*thrown, 3.0f);
    });
    // Removed from the list once thrown; from here on its own tween destroys it, not
    // ResetDetector.
    clothes.pop_back();
    co_await engine::Seconds(0.1f);
  }
}

void ClothDetector::ResetDetector() {
  // Swallowed nodes were moved under the clothes parent, so destroying their old level does not
  // remove them and they are destroyed here.
  for (const auto& cloth : clothes) {
    if (engine::Node* node = cloth.Get()) GetWorld().Destroy(*node);
  }
  clothes.clear();
  for (const auto& prop : _props) {
    if (engine::Node* node = prop.Get()) GetWorld().Destroy(*node);
  }
  _props.clear();
}

}  // namespace game
