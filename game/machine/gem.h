#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

// A spinning gem of the course. Anything entering its trigger collects it: one gem is added
// to the balance at once, its sparkle stays behind and plays, and the gem flies into the
// machine along the vacuum path, then goes together with the sparkle.
class Gem final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void React();

 private:
  engine::Ref<engine::Node> gemModel;
  engine::Ref<engine::ParticleSystem> _particleSystem;
  float vacuumDuration = 1.5f;
  engine::Ref<engine::Collider> _collider;
  engine::TweenHandle rotating;
};

// Plays and stops the machine's vacuum effects (virtual, so that a scene can hold a stand-in).
class ParticleSystemsController : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  virtual void StartVacuuming();
  virtual void StopVacuuming();

 private:
  std::vector<engine::Ref<engine::ParticleSystem>> _systems;
};

// Pulls the live particles of its node's effect toward one of two points every frame: the
// first for particles beyond it in z, the second for the others. The points are expected in
// the effect's simulation space (children of the effect's node for a local effect).
class ParticleToTarget final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::ParticleSystem> m_System;
  engine::Ref<engine::Node> firstPos;
  engine::Ref<engine::Node> secondPos;
  std::vector<engine::Particle> _buffer;  // kept, so a steady frame allocates nothing
};

}  // namespace game
