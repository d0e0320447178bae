#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/machine/obstacles.h"

namespace engine {
class Animator;
class Collider;
class Node;
class Rigidbody;
}  // namespace engine

namespace game {

// Turns a jointed figure from a stiff, animated pose into a limp rag doll: its bone bodies
// go dynamic with gravity and their colliders come on. Off (kinematic, no gravity, colliders
// off) from creation until switched on.
class RagDollMode final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Awake() override;

  // Switch after delay seconds of game time (at once for 0).
  void On(float delay = 0.0f);
  void Off(float delay = 0.0f);
  void SwitchOn();
  void SwitchOff();
  [[nodiscard]] bool IsOn() const { return _on; }

 private:
  engine::Ref<engine::Node> ragDollTransform;
  std::vector<engine::Ref<engine::Rigidbody>> ragDollParts;
  std::vector<engine::Ref<engine::Collider>> ragDollColliders;
  engine::Ref<engine::Rigidbody> _mainRigidBody;
  bool _on = false;
};

// A stack of books: thrown out, it holds together for 2 s, then falls apart.
class Books final : public VacuumedObstacle {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void React() override;

 private:
  std::vector<engine::Ref<engine::Rigidbody>> books;
  engine::Ref<engine::Node> booksParent;
};

// A cat: thrown out, it stops animating and goes limp switchDelay seconds later.
class Cat final : public VacuumedObstacle {
 public:
  void Reflect(engine::Fields& f) override;
  void React() override;

 private:
  engine::Ref<RagDollMode> _ragDollMode;
  engine::Ref<engine::Animator> _animator;
  float switchDelay = 2.0f;
};

// A lamp: thrown out, it is gone 5 s later.
class Lamp final : public VacuumedObstacle {
 public:
  void React() override;
};

}  // namespace game
