/*
 * Handles a touched gem and the machine's particle effects. A trigger leads to React, which pays
 * one gem, leaves the sparkle behind and hands the gem to the cloth detector's MoveToVacuum, whose
 * end callback destroys both nodes. The two particle components work apart from this: one starts
 * and stops a group of systems, the other steers live particles toward two points in turn.
 */
#include "game/machine/gem.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics3d/collider.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/tween/tweens.h"
#include "framework/util/tween_extensions.h"
#include "game/audio/game_sounds.h"
#include "game/flow/game_controller.h"
#include "game/machine/cloth_detector.h"
#include "game/ui/ui_controller.h"

ENGINE_REGISTER_COMPONENT(game::Gem)
ENGINE_REGISTER_COMPONENT(game::ParticleSystemsController)
ENGINE_REGISTER_COMPONENT(game::ParticleToTarget)

namespace game {

void Gem::Reflect(engine::Fields& f) {
  f("gemModel", gemModel);
  f("_particleSystem", _particleSystem);
  f("vacuumDuration", vacuumDuration);
  f("_collider", _collider);
}

void Gem::Start() {
  _collider = GetComponent<engine::Collider>();
  if (engine::Node* model = gemModel.Get()) {
    // The turn loops without end, so React has to stop it before the gem flies off.
    rotating = engine::Tweens::Rotate(*model, {0.0f, 180.0f, 0.0f}, 3.0f)
                   .SetEase(engine::Ease::Linear)
                   .SetLoops(-1, engine::LoopType::Restart);
  }
}

void Gem::OnTriggerEnter(engine::Collider& /*other*/) {
  React();
}

void Gem::React() {
  // Switched off first, so that a second contact during the flight does not pay for the same gem
  // again.
  if (_collider) _collider->SetEnabled(false);
  engine::Ref<engine::Node> sparkle;
  if (engine::ParticleSystem* effect = _particleSystem.Get()) {
    sparkle = effect->GetNode();
    // Detached so that the sparkle stays where the gem was touched. It is then no longer destroyed
    // with the gem, so the callback below removes it separately.
    effect->GetNode().SetParent(nullptr, true);
  }
  Plinth::TweenExtensions::KillIfPlaying(rotating, false);
  if (_particleSystem) _particleSystem->Play();
  PlaySound(engine::AudioClips::kGem);
  GameController* game = GameController::Instance();
  if (game && game->UIController()) game->UIController()->ChangeGemBalance(1, false);
  engine::Ref<engine::Node> gem = GetNode();
  // The callback holds references and tests each one, because either node may be gone when the
  // flight ends.
  auto gone = [gem, sparkle] {
    if (engine::Node* node = sparkle.Get()) node->GetWorld()->Destroy(*node);
    if (engine::Node* node = gem.Get()) node->GetWorld()->Destroy(*node);
  };
  if (game && game->ClothDetector()) {
    // A final scale of 1 means that a gem of normal size does not shrink on its way in, unlike a
    // cloth.
    game->ClothDetector()->MoveToVacuum(GetNode(), vacuumDuration, engine::Vec3(1.0f), gone);
  } else {
    gone();  // no machine to fly into
  }
}

void ParticleSystemsController::Reflect(engine::Fields& f) {
  f("_systems", _systems);
}

void ParticleSystemsController::StartVacuuming() {
  for (const auto& system : _systems) {
    if (system) system->Play();
  }
}

void ParticleSystemsController::StopVacuuming() {
  for (const auto& system : _systems) {
    if (system) system->Stop();
  }
}

void ParticleToTarget::Reflect(engine::Fields& f) {
  f("m_System", m_System);
  f("firstPos", firstPos);
  f("secondPos", secondPos);
}

void ParticleToTarget::Start() {
  m_System = GetComponent<engine::ParticleSystem>();
}

void ParticleToTarget::Update() {
  engine::ParticleSystem* system = m_System.Get();
  if (!system || !firstPos || !secondPos) return;
  // The buffer is sized for the largest possible number of particles, but only the first count
  // entries are live, and only those are moved and written back.
  _buffer.resize(static_cast<size_t>(system->MaxParticles()));
  const int count = system->GetParticles(_buffer);
  // The mix does not clamp its factor, so the cap keeps a frame longer than a second from throwing
  // particles past their target.
  const float t = std::min(GetTime().Delta(), 1.0f);
  const engine::Vec3 first = firstPos->LocalPosition();
  const engine::Vec3 second = secondPos->LocalPosition();
  for (int i = 0; i < count; ++i) {
    engine::Particle& particle = _buffer[static_cast<size_t>(i)];
    // Height along z picks the target: with firstPos at z 2, a particle at 3 heads for firstPos
    // and one at 2 or below for secondPos.
    const engine::Vec3& target = particle.position.z > first.z ? first : second;
    particle.position = glm::mix(particle.position, target, t);
  }
  system->SetParticles(
      std::span<const engine::Particle>(_buffer.data(), static_cast<size_t>(count)));
}

}  // namespace game
