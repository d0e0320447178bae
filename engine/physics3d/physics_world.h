#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Collider;
class Rigidbody;

// The 3D physics of one World, made when the first 3D body or collider wakes.
// In every fixed step (FramePhase::Physics, after the 2D world) it takes the
// nodes that code (or the 2D physics) moved, steps the simulation, moves the
// nodes of dynamic bodies and works out which collider pairs began to touch.
// Those are delivered after both worlds have stepped, once per beginning, to
// the components of both sides' collider and body nodes: OnTriggerEnter when
// either is a trigger, OnCollisionEnter otherwise. A pair raises events only
// when at least one side has a Rigidbody (kinematic counts); two fixed
// colliders never meet. Events come in a stable order: by the two colliders'
// activation order (see OverlapSphere). In both kinds of event the other side
// is its collider (OnTriggerEnter's argument, Collision::GetNode()); its body
// is Collision::rigidbody and Collision::BodyNode().
class Physics final : public WorldSystem {
 public:
  // Order inside FramePhase::Physics: 2D step (100), 3D step, 2D callbacks (300), 3D callbacks.
  static constexpr int kStepPriority = 200;
  static constexpr int kCallbackPriority = 310;
  static constexpr int kAllLayers = -1;

  explicit Physics(World& world);
  ~Physics() override;

  // The 3D physics of a world (made on first use).
  static Physics& Of(World& world);

  [[nodiscard]] int Priority() const override { return kStepPriority; }
  void OnPhase(FramePhase phase) override;

  // Units per second squared; (0, -9.81, 0) at first.
  [[nodiscard]] Vec3 Gravity() const;
  void SetGravity(const Vec3& gravity);

  // Which layers meet (both ways). Every pair of layers meets at first.
  [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;
  void SetLayersCollide(int layerA, int layerB, bool collide);

  // The enabled colliders that overlap the ball, triggers included, whose node's
  // layer is in layerMask (bit n for layer n). Ordered by when each collider
  // first became active in this world, oldest first; for a level built from a
  // template that is the template's depth-first order. Colliders are where the
  // last step placed them (new ones where they were enabled).
  [[nodiscard]] std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius,
                                                     int layerMask = kAllLayers);
  // The same into a caller's list (cleared first), so a query every frame allocates nothing.
  void OverlapSphere(const Vec3& centre, float radius, int layerMask,
                     std::vector<Collider*>& results);

  // Library collision objects alive (for tests and diagnostics).
  [[nodiscard]] int ObjectCount() const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend class PhysicsCallbacks;

  void Step(float dt);
  void DeliverContacts();

  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
