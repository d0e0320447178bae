#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Node;
struct Collision;
}  // namespace engine

namespace game {

// Base of every level object that costs the machine clothes.
class Obstacle : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  [[nodiscard]] int32_t Damage() const { return damage; }

 protected:
  int32_t damage = 1;
};

// A harmless prop the vacuum swallows and spits out again; once thrown out it plays its own
// reaction and costs its damage.
class VacuumedObstacle : public Obstacle {
 public:
  void Reflect(engine::Fields& f) override;
  [[nodiscard]] const engine::Vec3& VacuumScale() const { return vacuumScale; }
  // Called right after the vacuum has thrown the prop out.
  virtual void React() = 0;

 protected:
  engine::Vec3 vacuumScale{0.1f, 0.1f, 0.1f};
};

// What saws and spikes do when the machine's "Player" collider touches them: replace the
// machine's velocity with jumpForce (x and y), lock and flash it, and while the attempt is
// played take damage clothes.
void HitMachine(const engine::Collision& collision, const engine::Vec3& jumpForce, int32_t damage);

// A spinning blade, still or moving between two points; on the node with its collider.
class CircularSaw final : public Obstacle {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::Node> movingParts;
  engine::Ref<engine::Node> sawTransform;
  bool moving = false;
  float duration = 2.0f;
  engine::Ref<engine::Node> leftPos;
  engine::Ref<engine::Node> rightPos;
  engine::Vec3 jumpForce{-10.0f, 7.0f, 0.0f};
};

// A row of spikes that throws the machine straight up.
class Spikes final : public Obstacle {
 public:
  void Reflect(engine::Fields& f) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Vec3 jumpForce{0.0f, 20.0f, 0.0f};
};

// A kill volume: the machine entering it loses the attempt; anything else that falls in is
// switched off for good.
class Destroyer final : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
