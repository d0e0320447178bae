#pragma once

// Internal to engine/physics2d: what ties the components to the library's
// bodies and fixtures.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {

class Node;

namespace detail {

struct Body2DBinding;

// One enabled collider: its fixtures, on its body or on a static body of its own.
struct Collider2DBinding {
  Collider2D* collider = nullptr;
  uint32_t serial = 0;
  uint64_t entry = 0;  // which of its stays in the world this is (a new one each enable)
  Body2DBinding* owner = nullptr;
  b2Body* ownBody = nullptr;  // a fixed collider's own static body
  std::vector<b2Fixture*> fixtures;
  Mat4 lastMatrix{0.0f};  // the node's world matrix when the own body was last placed
  Vec2 builtScale{1.0f};
  int layer = 0;
  bool dirty = true;  // fixtures to (re)build at the next resolve
};

// One enabled Rigidbody2D and the colliders attached to it.
struct Body2DBinding {
  Rigidbody2D* rigidbody = nullptr;
  b2Body* body = nullptr;
  std::vector<Collider2DBinding*> attached;
  Mat4 lastMatrix{0.0f};  // the node's world matrix after the body last placed it
  Vec2 builtScale{1.0f};
  bool massDirty = true;

  // MoveRotation: the target, and the angular velocity to give back after the step.
  bool moveRotationPending = false;
  bool sweeping = false;
  float moveRotationDegrees = 0.0f;
  float savedAngularVelocity = 0.0f;  // radians per second

  // The angle last set exactly, so that Rotation() gives back the degrees asked for.
  bool hasExactAngle = false;
  float exactRadians = 0.0f;
  float exactDegrees = 0.0f;
};

// Turns a collider's shapes (node units, offset applied) into fixtures on a body.
class Shapes2D {
 public:
  Shapes2D(b2Body& body, const b2Transform& local, const Vec2& scale, const b2FixtureDef& def,
           std::vector<b2Fixture*>& out)
      : _body(body), _local(local), _scale(scale), _def(def), _out(out) {}

  void AddBox(const Vec2& center, const Vec2& size);
  void AddCircle(const Vec2& center, float radius);
  // Two-sided segments between consecutive points; too short segments are left out.
  void AddLine(const Vec2& offset, const std::vector<Vec2>& points);

 private:
  [[nodiscard]] b2Vec2 ToBody(const Vec2& point) const;
  void Add(const b2Shape& shape);

  b2Body& _body;
  b2Transform _local;
  Vec2 _scale;
  b2FixtureDef _def;
  std::vector<b2Fixture*>& _out;
};

// A contact that began during a step, waiting to be delivered.
struct Contact2D {
  uint64_t pair = 0;  // the two colliders' serials, lower one first
  Ref<Collider2D> colliderA;
  Ref<Collider2D> colliderB;
  uint64_t entryA = 0;  // the colliders' stays in the world the contact began in
  uint64_t entryB = 0;
  Ref<Rigidbody2D> bodyA;
  Ref<Rigidbody2D> bodyB;
  Vec2 point{0.0f};
  Vec2 normal{0.0f};  // from A toward B
  Vec2 velocityA{0.0f};
  Vec2 velocityB{0.0f};
};

// The node's angle about z in degrees (-180..180], from its world rotation.
float NodeAngleDegrees(const Node& node);

}  // namespace detail

struct Physics2D::Impl final : b2ContactListener, b2ContactFilter {
  explicit Impl(World& owner);
  ~Impl() override;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Register(Collider2D& collider);
  void Unregister(Collider2D& collider);
  void Register(Rigidbody2D& rigidbody);
  void Unregister(Rigidbody2D& rigidbody);
  void MarkDirty(Collider2D& collider);
  void ApplyMass(detail::Body2DBinding& binding);
  // Builds what changed since the last step: new colliders, moved attachments, masses.
  void Resolve();

  void Step(float dt);
  void Deliver();
  void RefilterAll();
  // The collider is still in the world as it was when a contact began: not
  // disabled, deactivated or destroyed since (nor disabled and enabled again).
  static bool StillIn(const Ref<Collider2D>& collider, uint64_t entry);

  // b2ContactFilter, b2ContactListener: called from inside the library's step.
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
  void BeginContact(b2Contact* contact) override;

  World& world;
  b2World physics;
  std::array<uint32_t, 32> layerRows{};
  std::vector<std::unique_ptr<detail::Body2DBinding>> bodies;
  std::vector<std::unique_ptr<detail::Collider2DBinding>> colliders;
  std::vector<detail::Contact2D> begun;     // fixture contacts that began in this step
  std::vector<detail::Contact2D> contacts;  // collider pairs that began, to deliver
  std::vector<uint64_t> touching;           // collider pairs touching after the last step, sorted
  std::vector<uint64_t> scratch;
  uint32_t nextSerial = 0;
  uint64_t entries = 0;
  bool needsResolve = false;

 private:
  void Attach(detail::Collider2DBinding& binding);
  void Detach(detail::Collider2DBinding& binding);
  detail::Body2DBinding* FindOwner(const Collider2D& collider) const;
  void SyncFromNodes();
  void WriteToNodes();
  void CollectBegunPairs();
};

}  // namespace engine
