#pragma once

// Internal to engine/physics3d: what ties the components to the library's
// collision objects and bodies.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/joint.h"
#include "engine/physics3d/physics_world.h"
#include "engine/physics3d/rigidbody.h"

namespace engine {

class Node;

namespace detail {

// What a library object's user index says its user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

struct BodyBinding;

// Tells cheaply whether a node's world transform may have changed since it
// was last remembered, by comparing the local transforms up its parent chain
// (far cheaper than building world matrices for hundreds of fixed colliders).
class TransformWatch {
 public:
  // True, and remembers the new state, when anything up the chain differs.
  bool Changed(const Node& node);
  void Remember(const Node& node);

 private:
  struct Link {
    const Node* parent;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::vector<Link> _chain;
};

// One enabled collider. It has an object of its own (fixed; or kinematic,
// driven from its node, when it moves with a kinematic body or is a trigger of
// a dynamic one), or it is a child of its dynamic body's compound shape.
struct ColliderBinding {
  Collider* collider = nullptr;
  const Physics::Impl* physics = nullptr;
  uint32_t serial = 0;
  uint64_t entry = 0;  // which of its stays in the world this is (a new one each enable)
  BodyBinding* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // null while a child of a compound
  int childIndex = -1;
  TransformWatch placed;  // the node as it was when the object was last placed
  Vec3 builtScale{1.0f};
  int layer = 0;
  bool dirty = true;  // to (re)build at the next resolve
  // Its own object was built or placed since the last step. Two objects that are
  // neither dynamic nor moved meet as they did at the last step (see NearCallback).
  bool moved = true;
  // It has moved, been rebuilt or gone with a dynamic body since it entered the world.
  // Until then it is still: two still objects are worked out once when they meet and are
  // not tracked by the library (a pile of props lying where the level put them keeps no
  // pair for each two of them).
  bool stirred = false;
};

// One enabled Rigidbody. Dynamic bodies own a library body whose compound
// shape holds their solid colliders; kinematic ones own nothing but the link.
struct BodyBinding {
  Rigidbody* rigidbody = nullptr;
  std::unique_ptr<btRigidBody> body;          // dynamic only
  std::unique_ptr<btCompoundShape> compound;  // null when its one collider is its shape
  std::vector<ColliderBinding*> attached;     // every collider that moves with it
  std::vector<ColliderBinding*> children;     // the compound's children, in child order
  TransformWatch placed;                      // the node as the body last left it
  Vec3 builtScale{1.0f};
  // Its motion as the step began: contacts report the speed they were met with.
  btVector3 velocityBefore{0.0f, 0.0f, 0.0f};
  btVector3 spinBefore{0.0f, 0.0f, 0.0f};
  uint32_t layerBits = 0;  // the layers of its children
  bool dirty = true;
};

// One enabled Joint and the library constraint it holds while both its bodies are dynamic.
struct JointBinding {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* a = nullptr;  // the bodies the constraint was made for
  btRigidBody* b = nullptr;
};

// Makes one collider's library shape, scaled by its node's scale.
class Shapes3D {
 public:
  explicit Shapes3D(const Vec3& scale) : _scale(scale) {}

  void Box(const Vec3& size);
  void Sphere(float radius);
  void Capsule(float radius, float height, int axis);
  std::unique_ptr<btCollisionShape> Take() { return std::move(_shape); }

 private:
  Vec3 _scale;
  std::unique_ptr<btCollisionShape> _shape;
};

// A collider pair that began to touch, waiting to be delivered. A is the
// collider that became active first.
struct Contact3D {
  Ref<Collider> colliderA;
  Ref<Collider> colliderB;
  uint64_t entryA = 0;  // the colliders' stays in the world the contact began in
  uint64_t entryB = 0;
  Ref<Rigidbody> bodyA;
  Ref<Rigidbody> bodyB;
  bool trigger = false;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // pushes A away from B
  Vec3 velocityA{0.0f};
  Vec3 velocityB{0.0f};
};

// A collider pair's points in one library manifold after a step, before pairs are
// merged: the first touching point (or the first point, when none touches).
struct ContactPoint3D {
  uint64_t pair = 0;
  ColliderBinding* a = nullptr;
  ColliderBinding* b = nullptr;
  const btManifoldPoint* point = nullptr;
  bool touching = false;
  bool swapped = false;  // a is the library's second object: its normal pushes b
};

inline btVector3 ToLibrary(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromLibrary(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToLibrary(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromLibrary(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

}  // namespace detail

struct Physics::Impl final : btOverlapFilterCallback {
  explicit Impl(World& owner);
  ~Impl() override;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& rigidbody);
  void Unregister(Rigidbody& rigidbody);
  void Register(Joint& joint);
  void Unregister(Joint& joint);
  // Makes, remakes or drops each joint's constraint for the bodies as they now are.
  void SyncJoints();
  void MarkDirty(Collider& collider);
  void MarkDirty(Rigidbody& rigidbody);
  void ApplyGravity(detail::BodyBinding& binding) const;
  // Builds what changed since the last step: new colliders, attachments, compound shapes.
  void Resolve();

  void Step(float dt);
  void Overlap(const Vec3& centre, float radius, int layerMask, std::vector<Collider*>& results);

  // physics_contacts.cpp
  void CollectContacts();
  void Deliver();
  // The collider is still in the world as it was when a contact began: not
  // disabled, deactivated or destroyed since (nor disabled and enabled again).
  static bool StillIn(const Ref<Collider>& collider, uint64_t entry);
  [[nodiscard]] bool Meets(uint32_t layerBitsA, uint32_t layerBitsB) const;
  [[nodiscard]] bool LayersMeet(int layerA, int layerB) const {
    return (layerRows[static_cast<size_t>(layerA & 31)] >> (layerB & 31)) & 1u;
  }
  // btOverlapFilterCallback: which object pairs the library keeps track of.
  bool needBroadphaseCollision(btBroadphaseProxy* proxyA, btBroadphaseProxy* proxyB) const override;
  // The library's narrow phase for one tracked pair, skipped for a pair at rest.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  // The pair filter without the still rule: the two objects would meet at all.
  [[nodiscard]] bool MayMeet(const btCollisionObject& a, const btCollisionObject& b) const;
  // Two still objects that came to overlap: worked out once, and a contact queued when
  // they touch.
  void MeetStill(btCollisionObject& a, btCollisionObject& b);
  // Works out one pair as the library's narrow phase would for a new pair and, when a
  // point touches, passes the first touching point to `use`. True when one touched.
  bool WorkOut(btCollisionObject& a, btCollisionObject& b,
               const std::function<void(const detail::ContactPoint3D&)>& use);
  // A still collider is about to move or be rebuilt: the still pairs it touches are
  // remembered as touching (they began when they met), and it stops being still.
  void Stir(detail::ColliderBinding& binding);
  // Asks the library again for the pairs of a collider that stopped being still.
  void Refind(detail::ColliderBinding& binding);

  World& world;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld physics;
  btEmptyShape emptyShape;  // a dynamic body with no solid collider
  btSphereShape queryShape{1.0f};

  std::array<uint32_t, 32> layerRows{};
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<std::unique_ptr<detail::BodyBinding>> bodies;
  std::vector<std::unique_ptr<detail::ColliderBinding>> colliders;
  std::vector<std::unique_ptr<detail::JointBinding>> joints;
  // Shapes that a compound may still point at until its body is rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> retired;

  std::vector<detail::ContactPoint3D> points;
  std::vector<uint64_t> touching;  // collider pairs touching after the last step, sorted
  std::vector<uint64_t> scratch;
  std::vector<detail::Contact3D> contacts;  // pairs that began, to deliver
  std::vector<detail::ColliderBinding*> hits;
  uint32_t nextSerial = 0;
  uint64_t entries = 0;
  bool needsResolve = false;

 private:
  void Attach(detail::ColliderBinding& binding);
  void Release(detail::ColliderBinding& binding);
  void BuildObject(detail::ColliderBinding& binding);
  void AddObject(detail::ColliderBinding& binding);
  void RebuildBody(detail::BodyBinding& binding);
  detail::BodyBinding* FindOwner(const Collider& collider) const;
  std::unique_ptr<btCollisionShape> MakeShape(detail::ColliderBinding& binding);
  void SyncFromNodes();
  void WriteToNodes();
  void ForgetTouching(uint32_t serial);
  // Takes a joint's constraint out of the library world.
  void DropConstraint(detail::JointBinding& binding);
};

}  // namespace engine
