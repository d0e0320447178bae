#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// The 2D physics of one World, made when the first 2D body or collider wakes.
// In every fixed step (FramePhase::Physics) it takes the nodes that code moved,
// steps the simulation, moves the nodes of the bodies and queues the collider
// pairs that began to touch (once per beginning, however many segments of an
// edge line touch). The queue is delivered after the 3D world has stepped too,
// as OnCollisionEnter2D on the components of both sides' collider node and body
// node, the collider that became active first being told first. As in 3D, the
// other side is named by its collider's node (Collision2D::GetNode()); its body
// is Collision2D::rigidbody and Collision2D::BodyNode(). Bodies on
// layers that do not meet pass through each other.
class Physics2D final : public WorldSystem {
 public:
  // Order inside FramePhase::Physics: 2D step, 3D step (200), 2D callbacks, 3D callbacks (310).
  static constexpr int kStepPriority = 100;
  static constexpr int kCallbackPriority = 300;

  explicit Physics2D(World& world);
  ~Physics2D() override;

  // The 2D physics of a world (made on first use).
  static Physics2D& Of(World& world);

  [[nodiscard]] int Priority() const override { return kStepPriority; }
  void OnPhase(FramePhase phase) override;

  // Units per second squared; (0, -9.81) at first.
  [[nodiscard]] Vec2 Gravity() const;
  void SetGravity(const Vec2& gravity);

  // Which layers meet (both ways). Every pair of layers meets at first.
  [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;
  void SetLayersCollide(int layerA, int layerB, bool collide);

  // Library bodies alive, fixed colliders included (for tests and diagnostics).
  [[nodiscard]] int BodyCount() const;

  struct Impl;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend class Physics2DCallbacks;

  void Step(float dt);
  void DeliverContacts();

  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
