/*
 * Gives the props their reactions after the vacuum has thrown them out. Each React starts timed
 * work and schedules the destruction of its own node, so a prop cleans up after itself. Cat hands
 * the limp phase to a RagDollMode, while Books frees its bodies directly. Delayed callbacks hold a
 * Ref to their component and test it before use, since the component may be gone by then.
 */
#include "game/machine/props.h"

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/tween/tweens.h"

ENGINE_REGISTER_COMPONENT(game::RagDollMode)
ENGINE_REGISTER_COMPONENT(game::Books)
ENGINE_REGISTER_COMPONENT(game::Cat)
ENGINE_REGISTER_COMPONENT(game::Lamp)

namespace game {
namespace {

// A null root gives an empty list, so a prop without its node bound simply has nothing to loop
// over.
template <class T>
std::vector<engine::Ref<T>> RefsBelow(engine::Node* root) {
  std::vector<engine::Ref<T>> found;
  if (!root) return found;
  for (T* component : root->GetComponentsInChildren<T>(true)) found.emplace_back(component);
  return found;
}

// Runs action after delay seconds of game time, or at once for no delay; owned by owner.
void After(engine::Component& owner, float delay, std::function<void()> action) {
  if (delay <= 0.0f) {
    action();
    return;
  }
  engine::Tweens::DelayedCall(owner, delay, std::move(action));
}

}  // namespace

void RagDollMode::Reflect(engine::Fields& f) {
  f("ragDollTransform", ragDollTransform);
  f("ragDollParts", ragDollParts);
  f("ragDollColliders", ragDollColliders);
  f("_mainRigidBody", _mainRigidBody);
}

void RagDollMode::Awake() {
  // Both lists are rebuilt from the node tree, replacing whatever they held. They must be filled
  // before Off, which with no delay runs SwitchOff at once and would otherwise find no parts to
  // freeze.
  ragDollParts = RefsBelow<engine::Rigidbody>(ragDollTransform.Get());
  ragDollColliders = RefsBelow<engine::Collider>(ragDollTransform.Get());
  Off(0.0f);
}

void RagDollMode::On(float delay) {
  engine::Ref<RagDollMode> self = this;
  After(*this, delay, [self] {
    if (self) self->SwitchOn();
  });
}

void RagDollMode::Off(float delay) {
  engine::Ref<RagDollMode> self = this;
  After(*this, delay, [self] {
    if (self) self->SwitchOff();
  });
}

void RagDollMode::SwitchOn() {
  if (!_mainRigidBody) _mainRigidBody = GetComponent<engine::Rigidbody>();
  // The figure's main body goes kinematic before the bones go dynamic, so forces stop driving the
  // root while the bones fall on their own.
  if (_mainRigidBody) _mainRigidBody->SetKinematic(true);
  for (const auto& part : ragDollParts) {
    if (!part) continue;
    part->SetKinematic(false);
    part->SetUseGravity(true);
  }
  for (const auto& collider : ragDollColliders) {
    if (collider) collider->SetEnabled(true);
  }
  _on = true;
}

void RagDollMode::SwitchOff() {
  for (const auto& part : ragDollParts) {
    if (!part) continue;
    part->SetKinematic(true);
    part->SetUseGravity(false);
  }
  for (const auto& collider : ragDollColliders) {
    if (collider) collider->SetEnabled(false);
  }
  _on = false;
}

void Books::Reflect(engine::Fields& f) {
  VacuumedObstacle::Reflect(f);
  f("books", books);
  f("booksParent", booksParent);
}

void Books::Start() {
  books = RefsBelow<engine::Rigidbody>(booksParent.Get());
}

void Books::React() {
  engine::Ref<Books> self = this;
  engine::Tweens::DelayedCall(*this, 2.0f, [self] {
    if (!self) return;
    for (const auto& book : self->books) {
      if (!book) continue;
      book->SetKinematic(false);
      book->SetUseGravity(true);
    }
    // The 10 s start when the books come loose, so the stack is gone 12 s after React.
    self->GetWorld().Destroy(self->GetNode(), 10.0f);
  });
}

void Cat::Reflect(engine::Fields& f) {
  VacuumedObstacle::Reflect(f);
  f("_ragDollMode", _ragDollMode);
  f("_animator", _animator);
  f("switchDelay", switchDelay);
}

void Cat::React() {
  // Animation stops at once, not after switchDelay, so the cat holds its pose until the bones are
  // released and the animator no longer drives them.
  if (_animator) _animator->SetEnabled(false);
  if (_ragDollMode) _ragDollMode->On(switchDelay);
  // Counted from React itself: with the default switchDelay of 2 s the cat lies limp for about 8
  // s. A delay of 10 s or more would leave no time for the rag doll.
  GetWorld().Destroy(GetNode(), 10.0f);
}

void Lamp::React() {
  GetWorld().Destroy(GetNode(), 5.0f);
}

}  // namespace game
