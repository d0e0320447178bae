/*
 * Keeps a Bullet simulation and the node tree of one World in step with each other. Changes to
 * components set dirty flags, and Resolve later turns those into library objects: colliders first,
 * through Attach, then bodies, through RebuildBody, because attaching a collider can mark its body
 * dirty. A step takes in nodes that code moved, updates joints, simulates, writes body poses back
 * to the nodes and collects contacts, which wait for a later callback system to deliver them.
 * Overlap queries share the same Resolve, so they see pending changes too. Shapes that are
 * replaced stay in a retired list until no compound points at them.
 */
#include "engine/physics3d/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/check.h"
#include "engine/core/node.h"
#include "engine/physics3d/detail/physics3d_internal.h"

namespace engine {

using detail::BodyBinding;
using detail::ColliderBinding;
using detail::FromLibrary;
using detail::ToLibrary;

namespace {

// Lower bound for half extents and radii, so that a zero size or zero scale still gives a shape
// with some volume.
constexpr float kMinExtent = 0.001f;
constexpr float kDefaultMargin = 0.04f;

Vec3 AbsScale(const Node& node) {
  return glm::abs(node.LossyScale());
}

// Holds rotation and position but no scale, which a btTransform pose is not meant to carry; scale
// goes into the shapes instead.
btTransform PoseOf(const Node& node) {
  return btTransform(ToLibrary(node.Rotation()), ToLibrary(node.Position()));
}

// Where a collider's shape sits: its node's pose moved by the scaled centre.
btTransform ColliderPose(const Collider& collider) {
  const Node& node = collider.GetNode();
  btTransform pose = PoseOf(node);
  // The scale keeps its sign here, unlike in AbsScale, so a mirrored node moves the centre to the
  // other side. With centre (1,0,0), scale (-2,1,1) and no rotation, the shape sits 2 units
  // towards negative x from the node.
  pose.setOrigin(pose(ToLibrary(collider.Center() * node.LossyScale())));
  return pose;
}

// Pairs of compound children are filtered by the children's own layers.
bool ChildShapesMeet(const btCollisionShape* shapeA, const btCollisionShape* shapeB) {
  auto* a = static_cast<const ColliderBinding*>(shapeA->getUserPointer());
  auto* b = static_cast<const ColliderBinding*>(shapeB->getUserPointer());
  // Shapes without a binding, or with bindings from two different worlds, are let through, since
  // no single layer table applies to them.
  if (!a || !b || a->physics != b->physics) return true;
  return a->physics->LayersMeet(a->layer, b->layer);
}

}  // namespace

// ---------------------------------------------------------------- shapes

namespace detail {

// Compares the local transform and parent of the node and its ancestors with the remembered chain,
// so a move or a new parent anywhere above counts as well. A true result also stores the new
// state: asking again without a further move gives false, so the caller that gets true has to act
// on it.
bool TransformWatch::Changed(const Node& node) {
  size_t i = 0;
  for (const Node* n = &node; n; n = n->Parent(), ++i) {
    // The path to the root is now longer than the remembered one, so the node was put deeper in
    // the tree.
    if (i >= _chain.size()) break;
    const Link& link = _chain[i];
    if (n->Parent() != link.parent || n->LocalPosition() != link.position ||
        n->LocalRotation() != link.rotation || n->LocalScale() != link.scale) {
      break;
    }
    if (!n->Parent()) {
      if (i + 1 == _chain.size()) return false;
      break;
    }
  }
  Remember(node);
  return true;
}

void TransformWatch::Remember(const Node& node) {
  _chain.clear();
  for (const Node* n = &node; n; n = n->Parent()) {
    _chain.push_back({n->Parent(), n->LocalPosition(), n->LocalRotation(), n->LocalScale()});
  }
}

void Shapes3D::Box(const Vec3& size) {
  Vec3 half = glm::max(glm::abs(size * _scale) * 0.5f, Vec3(kMinExtent));
  auto box = std::make_unique<btBoxShape>(ToLibrary(half));
  // The library keeps its margin inside the box; thin boxes need a thinner one.
  float smallest = std::min({half.x, half.y, half.z});
  // A box of size (2,2,0) at scale 1 has half extents (1,1,0.001), and its margin becomes 0.0005
  // rather than 0.04, which would be thicker than the box itself.
  box->setMargin(std::min(kDefaultMargin, smallest * 0.5f));
  _shape = std::move(box);
}

void Shapes3D::Sphere(float radius) {
  // A library sphere has one radius, so the largest axis decides: radius 0.5 at scale (1,3,2)
  // becomes 1.5.
  float largest = std::max({_scale.x, _scale.y, _scale.z});
  _shape = std::make_unique<btSphereShape>(std::max(std::abs(radius) * largest, kMinExtent));
}

void Shapes3D::Capsule(float radius, float height, int axis) {
  // The two axes across the capsule, wrapping round: axis 2 gives 0 and 1. The larger of their
  // scales sets the radius, while the capsule's own axis scales the height.
  int across1 = (axis + 1) % 3;
  int across2 = (axis + 2) % 3;
  float r = std::max(std::abs(radius) * std::max(_scale[across1], _scale[across2]), kMinExtent);
  float total = std::abs(height) * _scale[axis];
  // Height includes both round ends. Radius 0.5 and height 2 leave a middle part of 1; with height
  // 0.8 the difference is negative, is held at 0, and the capsule becomes a ball of radius 0.5.
  float cylinder = std::max(total - 2.0f * r, 0.0f);  // the library counts the middle part only
  switch (axis) {
    case 0:
      _shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      break;
    case 2:
      _shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    default:
      _shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
  }
}

}  // namespace detail

// ---------------------------------------------------------------- system

// Delivers the queued 3D contacts once both worlds have stepped.
class PhysicsCallbacks final : public WorldSystem {
 public:
  explicit PhysicsCallbacks(World& world) : WorldSystem(world) {}
  [[nodiscard]] int Priority() const override { return Physics::kCallbackPriority; }
  void OnPhase(FramePhase phase) override {
    if (phase != FramePhase::Physics) return;
    if (Physics* physics = GetWorld().FindSystem<Physics>()) physics->DeliverContacts();
  }
};

Physics::Physics(World& world) : WorldSystem(world), _impl(std::make_unique<Impl>(world)) {
  // Asking for the callback system here makes sure that a world with 3D physics also has something
  // to deliver its contacts.
  world.GetSystem<PhysicsCallbacks>();
}

Physics::~Physics() = default;

Physics& Physics::Of(World& world) {
  return world.GetSystem<Physics>();
}

void Physics::OnPhase(FramePhase phase) {
  if (phase == FramePhase::Physics) Step(GetWorld().GetTime().FixedDelta());
}

void Physics::Step(float dt) {
  _impl->Step(dt);
}

void Physics::DeliverContacts() {
  _impl->Deliver();
}

Vec3 Physics::Gravity() const {
  return _impl->gravity;
}

// Setting it on the library world is not enough: bodies carry their own gravity, so it is applied
// again to each dynamic one, and those with gravity switched off stay at zero. Kinematic bodies
// have no library body and are skipped.
void Physics::SetGravity(const Vec3& gravity) {
  _impl->gravity = gravity;
  _impl->physics.setGravity(ToLibrary(gravity));
  for (auto& body : _impl->bodies) {
    if (body->body) _impl->ApplyGravity(*body);
  }
}

bool Physics::LayersCollide(int layerA, int layerB) const {
  if (!ENGINE_CHECK(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32, "layers are 0..31"))
    return false;
  return _impl->LayersMeet(layerA, layerB);
}

void Physics::SetLayersCollide(int layerA, int layerB, bool collide) {
  if (!ENGINE_CHECK(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32, "layers are 0..31"))
    return;
  // Writes one direction of the table; the two calls below keep it symmetric. Parting layers 2 and
  // 5 clears bit 5 in row 2 and bit 2 in row 5. For a layer with itself both calls touch the same
  // bit.
  auto set = [&](int row, int column) {
    uint32_t bit = 1u << (column & 31);
    uint32_t& bits = _impl->layerRows[static_cast<size_t>(row & 31)];
    bits = collide ? (bits | bit) : (bits & ~bit);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // The library decides pairs when objects first overlap: rebuild them all.
  for (auto& collider : _impl->colliders) collider->dirty = true;
  for (auto& body : _impl->bodies) body->dirty = true;
  // The rebuild waits for the next step or overlap query, so several layer changes in a row cost
  // one rebuild.
  _impl->needsResolve = true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& centre, float radius, int layerMask) {
  std::vector<Collider*> results;
  _impl->Overlap(centre, radius, layerMask, results);
  return results;
}

void Physics::OverlapSphere(const Vec3& centre, float radius, int layerMask,
                            std::vector<Collider*>& results) {
  _impl->Overlap(centre, radius, layerMask, results);
}

int Physics::ObjectCount() const {
  return _impl->physics.getNumCollisionObjects();
}

// ---------------------------------------------------------------- impl

Physics::Impl::Impl(World& owner)
    : world(owner),
      dispatcher(&configuration),
      physics(&dispatcher, &broadphase, &solver, &configuration) {
  // All bits set in each row means that all layers meet at first.
  layerRows.fill(~0u);
  physics.setGravity(ToLibrary(gravity));
  physics.getPairCache()->setOverlapFilterCallback(this);
  dispatcher.setNearCallback(&Impl::NearCallback);
  // Fixed objects are placed by hand when they move; only moving ones are refreshed each step.
  physics.setForceUpdateAllAabbs(false);
  // These two hooks are globals of the library, shared by all worlds in the process. That is why
  // ChildShapesMeet finds its layer table through the bindings and not through one particular
  // Impl.
  gCompoundChildShapePairCallback = &ChildShapesMeet;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
}

Physics::Impl::~Impl() {
  // Components unregister in OnDisable, which the world runs before its systems go.
  ENGINE_CHECK(bodies.empty() && colliders.empty() && joints.empty(),
               "3D physics destroyed before its components");
  // The library world is a member and is torn down after this body, so it must no longer hold a
  // pointer back to this object by then.
  physics.getPairCache()->setOverlapFilterCallback(nullptr);
}

void Physics::Impl::Register(Collider& collider) {
  auto binding = std::make_unique<ColliderBinding>();
  binding->collider = &collider;
  binding->physics = this;
  // The serial is given once and survives disabling, which keeps ordering stable; the entry number
  // is new at each registration. A collider with serial 1 that is switched off and on again gets a
  // later entry but is still serial 1.
  if (collider._serial == 0) collider._serial = ++nextSerial;
  binding->serial = collider._serial;
  binding->entry = ++entries;
  collider._binding = binding.get();
  colliders.push_back(std::move(binding));
  needsResolve = true;
}

void Physics::Impl::Unregister(Collider& collider) {
  ColliderBinding* binding = collider._binding;
  if (!binding) return;
  // Must be read before Release, which sets childIndex back to -1.
  bool wasChild = binding->childIndex >= 0;
  Release(*binding);
  if (BodyBinding* owner = binding->owner; owner) {
    std::erase(owner->attached, binding);
    if (wasChild) {
      std::erase(owner->children, binding);
      RebuildBody(*owner);  // at once: the compound must not keep this shape
    }
  }
  ForgetTouching(binding->serial);
  collider._binding = nullptr;
  std::erase_if(colliders, [&](const auto& c) { return c.get() == binding; });
  // Comes after the rebuild above: only then has the body let go of the compound that pointed at
  // the parked shape.
  retired.clear();
}

// A dynamic body enters the simulation at once with an empty shape and a stand-by inertia;
// RebuildBody gives it its real ones when its colliders are resolved. A kinematic one gets a
// binding without a library body, and other methods test for that null.
void Physics::Impl::Register(Rigidbody& rigidbody) {
  auto binding = std::make_unique<BodyBinding>();
  binding->rigidbody = &rigidbody;
  Node& node = rigidbody.GetNode();
  if (!rigidbody._isKinematic) {
    // The library treats zero mass as immovable, so a dynamic body keeps at least a tiny one.
    float mass = std::max(rigidbody._mass, 1e-4f);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &emptyShape,
                                                  btVector3(0.1f, 0.1f, 0.1f) * mass);
    info.m_linearDamping = std::clamp(rigidbody._drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(rigidbody._angularDrag, 0.0f, 1.0f);
    auto body = std::make_unique<btRigidBody>(info);
    btTransform pose = PoseOf(node);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    // Such a body is not put to sleep, however long it rests.
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(ToLibrary(rigidbody._velocity));
    // The component keeps its spin in degrees per second and the library in radians; Unregister
    // converts back.
    body->setAngularVelocity(ToLibrary(glm::radians(rigidbody._angularVelocity)));
    body->setUserPointer(binding.get());
    // The index tells what kind of binding the user pointer refers to. The overlap query relies on
    // it before casting.
    body->setUserIndex(detail::kBodyObject);
    binding->body = std::move(body);
    // Has to come before addRigidBody, which hands the world's gravity to a body that does not
    // carry the disabling flag.
    ApplyGravity(*binding);
    physics.addRigidBody(binding->body.get());
  }
  // The pose just used counts as known, so the next sync does not take it for a move made by code.
  binding->placed.Remember(node);
  binding->builtScale = AbsScale(node);
  rigidbody._binding = binding.get();
  bodies.push_back(std::move(binding));

  // Colliders below now move with this body (unless a nearer body holds them).
  for (Collider* collider : node.GetComponentsInChildren<Collider>()) {
    if (collider->_binding) collider->_binding->dirty = true;
  }
  needsResolve = true;
}

void Physics::Impl::Unregister(Rigidbody& rigidbody) {
  BodyBinding* binding = rigidbody._binding;
  if (!binding) return;
  if (btRigidBody* body = binding->body.get()) {
    // No constraint may outlive a body it holds.
    for (auto& joint : joints) {
      if (joint->a == body || joint->b == body) DropConstraint(*joint);
    }
    // Saved into the component because the library body is about to go; registering it again
    // starts from these values.
    rigidbody._velocity = FromLibrary(body->getLinearVelocity());
    rigidbody._angularVelocity = glm::degrees(FromLibrary(body->getAngularVelocity()));
    physics.removeRigidBody(body);
  }
  // Its colliders become fixed (or join a body further up) at the next resolve,
  // unless they are on their way out too.
  for (ColliderBinding* collider : binding->attached) {
    // Triggers, and colliders of a kinematic body, have an object of their own. It is removed from
    // the world before its shape is parked, as it points at that shape.
    if (collider->object) {
      Stir(*collider);
      physics.removeCollisionObject(collider->object.get());
      collider->object.reset();
    }
    // Parked rather than freed: for a dynamic body the compound still points at it until the
    // binding is erased below, and only after that is the retired list cleared.
    retired.push_back(std::move(collider->shape));
    // The owner binding is about to be destroyed, and Attach would otherwise reach into its lists
    // through this pointer.
    collider->owner = nullptr;
    collider->childIndex = -1;
    collider->dirty = true;
  }
  needsResolve = true;
  rigidbody._binding = nullptr;
  std::erase_if(bodies, [&](const auto& b) { return b.get() == binding; });
  retired.clear();
}

void Physics::Impl::MarkDirty(Collider& collider) {
  if (!collider._binding) return;
  collider._binding->dirty = true;
  needsResolve = true;
}

void Physics::Impl::MarkDirty(Rigidbody& rigidbody) {
  if (!rigidbody._binding) return;
  rigidbody._binding->dirty = true;
  needsResolve = true;
}

// Needs a binding with a library body. The flag stops the library world from putting its own
// gravity back on a body that has gravity switched off.
void Physics::Impl::ApplyGravity(BodyBinding& binding) const {
  btRigidBody& body = *binding.body;
  if (binding.rigidbody->_useGravity) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToLibrary(gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
  }
}

// Walks from the collider's own node to the root, so the nearest body wins. Bodies that are
// inactive or not registered are passed over, and the collider may join one further up. Null means
// that it stands on its own.
BodyBinding* Physics::Impl::FindOwner(const Collider& collider) const {
  for (const Node* node = &collider.GetNode(); node; node = node->Parent()) {
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
      auto* body = dynamic_cast<Rigidbody*>(node->ComponentAt(i));
      if (body && body->IsActiveAndEnabled() && body->_binding) return body->_binding;
    }
  }
  return nullptr;
}

std::unique_ptr<btCollisionShape> Physics::Impl::MakeShape(ColliderBinding& binding) {
  Node& node = binding.collider->GetNode();
  // Remembered so that SyncFromNodes can tell a mere move from a change of scale, which needs a
  // new shape.
  binding.builtScale = AbsScale(node);
  detail::Shapes3D shapes(binding.builtScale);
  binding.collider->BuildShape(shapes);
  std::unique_ptr<btCollisionShape> shape = shapes.Take();
  // A collider that builds nothing still gets a tiny ball, so the callers can rely on a shape
  // being there.
  if (!shape) shape = std::make_unique<btSphereShape>(kMinExtent);
  // This pointer is how the layer filter and the overlap query get from a shape inside a compound
  // back to its collider.
  shape->setUserPointer(&binding);
  return shape;
}

// Takes a collider out of wherever it is (own object, or its body's compound).
void Physics::Impl::Release(ColliderBinding& binding) {
  // The object goes before the shape, since it holds a plain pointer to it.
  if (binding.object) {
    physics.removeCollisionObject(binding.object.get());
    binding.object.reset();
  }
  if (binding.childIndex >= 0) {
    // Its body's compound still points at the shape until the body is rebuilt.
    retired.push_back(std::move(binding.shape));
    binding.childIndex = -1;
  }
  binding.shape.reset();
}

void Physics::Impl::Attach(ColliderBinding& binding) {
  binding.dirty = false;
  if (binding.object) Stir(binding);  // rebuilt: it meets the still ones again as a mover
  Release(binding);
  if (BodyBinding* old = binding.owner) {
    std::erase(old->attached, &binding);
    // The old body needs a rebuild only if its compound held this shape. Bodies are handled after
    // colliders in Resolve, so the flag is seen in the same pass.
    if (std::erase(old->children, &binding) > 0) old->dirty = true;
  }
  BodyBinding* owner = FindOwner(*binding.collider);
  binding.owner = owner;
  binding.layer = binding.collider->GetNode().Layer();
  if (owner) owner->attached.push_back(&binding);
  if (owner && owner->body) binding.stirred = true;  // it moves with what the solver moves
  // Three cases: a solid collider under a dynamic body joins that body's shape; a trigger there,
  // or any collider under a kinematic body, gets its own kinematic object; one without a body gets
  // a fixed object. Triggers stay apart because the library's no-response flag covers a whole
  // object, not one child of a compound.
  if (owner && owner->body && !binding.collider->IsTrigger()) {
    owner->children.push_back(&binding);  // its shape is made with the compound
    owner->dirty = true;
    return;
  }
  BuildObject(binding);
}

void Physics::Impl::BuildObject(ColliderBinding& binding) {
  const Collider& collider = *binding.collider;
  binding.shape = MakeShape(binding);
  btTransform pose = ColliderPose(collider);
  int flags = collider.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (binding.owner) {
    // Moves with a body: a kinematic object placed from its node every step.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, binding.shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(body->getCollisionFlags() | flags |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setActivationState(DISABLE_DEACTIVATION);
    binding.object = std::move(body);
  } else {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(binding.shape.get());
    object->setCollisionFlags(object->getCollisionFlags() | flags |
                              btCollisionObject::CF_STATIC_OBJECT);
    object->setWorldTransform(pose);
    binding.object = std::move(object);
  }
  binding.object->setFriction(collider.Material().friction);
  binding.object->setRestitution(collider.Material().bounciness);
  binding.object->setUserPointer(&binding);
  binding.object->setUserIndex(detail::kColliderObject);
  binding.placed.Remember(collider.GetNode());
  binding.moved = true;
  AddObject(binding);
}

void Physics::Impl::AddObject(ColliderBinding& binding) {
  // The upcast gives null for the plain collision objects made for colliders without a body, and
  // so tells the two kinds from BuildObject apart.
  if (auto* body = btRigidBody::upcast(binding.object.get())) {
    physics.addRigidBody(body);
    // A still kinematic object rests like a fixed one until it first moves (see Stir).
    if (!binding.stirred) body->forceActivationState(ISLAND_SLEEPING);
  } else {
    physics.addCollisionObject(binding.object.get());
    // Fixed objects rest; they are refreshed by hand when their node moves.
    binding.object->setActivationState(ISLAND_SLEEPING);
  }
}

void Physics::Impl::RebuildBody(BodyBinding& binding) {
  binding.dirty = false;
  btRigidBody* body = binding.body.get();
  if (!body) return;
  // Taken out and added again at the end, so the library drops the old pairs and decides them anew
  // with the new shapes and layers.
  physics.removeRigidBody(body);
  Node& node = binding.rigidbody->GetNode();
  // Changed also stores the new pose, so SyncFromNodes will not report this move again; the body
  // has to be placed here.
  if (binding.placed.Changed(node)) {
    btTransform pose = PoseOf(node);  // code moved the node since the last step
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
  }
  std::sort(
      binding.children.begin(), binding.children.end(),
      [](const ColliderBinding* a, const ColliderBinding* b) { return a->serial < b->serial; });
  binding.builtScale = AbsScale(node);
  if (binding.compound) retired.push_back(std::move(binding.compound));
  btTransform toBody = PoseOf(node).inverse();
  binding.layerBits = 0;
  for (size_t i = 0; i < binding.children.size(); ++i) {
    ColliderBinding& child = *binding.children[i];
    // The old shape may still be in use by the old compound or by the body itself, so it outlives
    // the swap.
    if (child.shape) retired.push_back(std::move(child.shape));
    child.shape = MakeShape(child);
    child.childIndex = static_cast<int>(i);
    child.layer = child.collider->GetNode().Layer();
    // Union of the children's layers: children on layers 0 and 3 give bits 1001, or 9.
    binding.layerBits |= 1u << (child.layer & 31);
  }
  float mass = std::max(binding.rigidbody->_mass, 1e-4f);
  // Holds for a body without colliders; in the other cases calculateLocalInertia overwrites it.
  btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
  if (binding.children.empty()) {
    body->setCollisionShape(&emptyShape);
  } else if (binding.children.size() == 1 && &binding.children[0]->collider->GetNode() == &node &&
             binding.children[0]->collider->Center() == Vec3(0.0f)) {
    // One collider on the body's own node, centred: its shape is the body's shape.
    body->setCollisionShape(binding.children[0]->shape.get());
    binding.children[0]->shape->calculateLocalInertia(mass, inertia);
  } else {
    binding.compound =
        std::make_unique<btCompoundShape>(true, static_cast<int>(binding.children.size()));
    // Added in the same order as childIndex was given out, so that number is also the child's
    // place in the compound.
    for (ColliderBinding* child : binding.children) {
      // Turns the child's world pose into one relative to the body: with an unrotated body at
      // (5,0,0), a child at (6,1,0) lands at (1,1,0).
      binding.compound->addChildShape(toBody * ColliderPose(*child->collider), child->shape.get());
    }
    binding.compound->calculateLocalInertia(mass, inertia);
    body->setCollisionShape(binding.compound.get());
  }
  if (!binding.children.empty()) {
    // The library gives a body one material: that of its first collider.
    const PhysicsMaterial& material = binding.children.front()->collider->Material();
    body->setFriction(material.friction);
    body->setRestitution(material.bounciness);
  }
  body->setMassProps(mass, inertia);
  // setMassProps sets the local inertia; this brings the world-space one in line with the current
  // rotation.
  body->updateInertiaTensor();
  physics.addRigidBody(body);
  ApplyGravity(binding);
}

void Physics::Impl::Resolve() {
  if (!needsResolve) return;
  needsResolve = false;
  // Colliders go first, as Attach fills the bodies' child lists and marks those bodies dirty for
  // the loop below.
  for (auto& collider : colliders) {
    if (collider->dirty) Attach(*collider);
  }
  for (auto& body : bodies) {
    if (body->dirty) RebuildBody(*body);
  }
  retired.clear();
}

void Physics::Impl::ForgetTouching(uint32_t serial) {
  // Touching again after coming back is a new beginning.
  std::erase_if(touching, [&](uint64_t pair) {
    // A key packs two serials into 64 bits. With 2 in the upper half and 7 in the lower,
    // forgetting either 2 or 7 drops the pair.
    return static_cast<uint32_t>(pair >> 32) == serial || static_cast<uint32_t>(pair) == serial;
  });
}

void Physics::Impl::SyncFromNodes() {
  for (auto& binding : colliders) {
    Node& node = binding->collider->GetNode();
    if (node.Layer() != binding->layer) {
      Stir(*binding);  // with the layer it met the others with
      binding->layer = node.Layer();
      if (binding->object) {
        // Re-entering makes the library ask again which pairs to keep.
        physics.removeCollisionObject(binding->object.get());
        AddObject(*binding);
        binding->moved = true;
      } else if (binding->owner) {
        binding->owner->dirty = true;
        needsResolve = true;
      }
    }
    // The test for an object comes first, so a change is not used up for a collider that cannot be
    // placed here.
    if (!binding->object || !binding->placed.Changed(node)) continue;
    const bool wasStill = !binding->stirred;
    Stir(*binding);  // where it was: what it touched there began when they met
    // A new scale needs a new shape. The second Resolve in Step builds it and places it at the
    // current pose, so the rest is skipped.
    if (AbsScale(node) != binding->builtScale) {
      binding->dirty = true;
      needsResolve = true;
      continue;
    }
    binding->object->setWorldTransform(ColliderPose(*binding->collider));
    binding->moved = true;
    if (wasStill) {
      Refind(*binding);  // the pairs the library did not keep while both sides were still
    } else if (!binding->owner) {
      physics.updateSingleAabb(binding->object.get());
    }
  }
  for (auto& binding : bodies) {
    btRigidBody* body = binding->body.get();
    if (!body) continue;
    Node& node = binding->rigidbody->GetNode();
    if (!binding->placed.Changed(node)) continue;
    // Code moved the node: the body jumps there and keeps its velocity.
    btTransform pose = PoseOf(node);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (AbsScale(node) != binding->builtScale) {
      binding->dirty = true;
      needsResolve = true;
    }
  }
}

void Physics::Impl::WriteToNodes() {
  for (auto& binding : bodies) {
    btRigidBody* body = binding->body.get();
    if (!body) continue;
    Node& node = binding->rigidbody->GetNode();
    const btTransform& pose = body->getWorldTransform();
    node.SetPosition(FromLibrary(pose.getOrigin()));
    node.SetRotation(FromLibrary(pose.getRotation()));
    // Taken after writing, so that the simulation's own movement is not mistaken for a move by
    // code in the next sync.
    binding->placed.Remember(node);
  }
}

// No constraint is made yet; SyncJoints does that once both bodies exist.
void Physics::Impl::Register(Joint& joint) {
  auto binding = std::make_unique<detail::JointBinding>();
  binding->joint = &joint;
  joint._binding = binding.get();
  joints.push_back(std::move(binding));
}

void Physics::Impl::Unregister(Joint& joint) {
  detail::JointBinding* binding = joint._binding;
  if (!binding) return;
  DropConstraint(*binding);
  joint._binding = nullptr;
  std::erase_if(joints, [&](const auto& j) { return j.get() == binding; });
}

// The constraint leaves the world before it is freed. Calling this without a constraint is fine
// and just clears the two bodies.
void Physics::Impl::DropConstraint(detail::JointBinding& binding) {
  if (binding.constraint) physics.removeConstraint(binding.constraint.get());
  binding.constraint.reset();
  binding.a = nullptr;
  binding.b = nullptr;
}

// Runs in each step and compares the bodies a joint should hold with those it does hold, so a body
// that was disabled, replaced or made kinematic is noticed without a message from it.
void Physics::Impl::SyncJoints() {
  auto DynamicBody = [](const Rigidbody* rigidbody) -> btRigidBody* {
    if (!rigidbody || !rigidbody->IsActiveAndEnabled()) return nullptr;
    const BodyBinding* binding = rigidbody->_binding;
    return binding ? binding->body.get() : nullptr;
  };
  for (auto& binding : joints) {
    Joint& joint = *binding->joint;
    btRigidBody* a = DynamicBody(joint.GetNode().GetComponent<Rigidbody>());
    btRigidBody* b = DynamicBody(joint.connectedBody.Get());
    // A joint needs two different dynamic bodies; until it has them it holds nothing and is tried
    // again in the next step.
    if (!a || !b || a == b) {
      DropConstraint(*binding);
      continue;
    }
    if (binding->constraint && binding->a == a && binding->b == b) continue;
    DropConstraint(*binding);
    // The anchor as a world frame whose x axis is the joint's axis, seen from each body.
    Node& node = joint.GetNode();
    const Vec3 worldAxis = glm::normalize(node.TransformDirection(
        glm::length(joint.axis) > 0.0f ? joint.axis : Vec3(1.0f, 0.0f, 0.0f)));
    // Finds the shortest turn from x to the joint's axis. For a world axis of (0,1,0) the cross
    // product is (0,0,1) and the dot product 0, which gives 90 degrees about z.
    const Vec3 across = glm::cross(Vec3(1.0f, 0.0f, 0.0f), worldAxis);
    const float along = glm::dot(Vec3(1.0f, 0.0f, 0.0f), worldAxis);
    const Quat turn =
        glm::length(across) < 1e-6f
            ? (along > 0.0f ? kIdentity : Quat(0.0f, 0.0f, 1.0f, 0.0f))
            : glm::angleAxis(std::acos(std::clamp(along, -1.0f, 1.0f)), glm::normalize(across));
    const btTransform anchor(ToLibrary(turn), ToLibrary(node.TransformPoint(joint.anchor)));
    const btTransform inA = a->getWorldTransform().inverse() * anchor;
    const btTransform inB = b->getWorldTransform().inverse() * anchor;
    if (joint.kind == JointKind::ConeTwist) {
      auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, inA, inB);
      // The library twists about the x axis of the frame, hence the turn above. Both swing
      // directions get the same limit, so the cone is round.
      cone->setLimit(glm::radians(joint.swingSpan), glm::radians(joint.swingSpan),
                     glm::radians(joint.twistSpan));
      binding->constraint = std::move(cone);
    } else {
      // A point joint uses just the anchor position; the axis plays no part.
      binding->constraint =
          std::make_unique<btPoint2PointConstraint>(*a, *b, inA.getOrigin(), inB.getOrigin());
    }
    binding->a = a;
    binding->b = b;
    // The true switches off collision between the two linked bodies.
    physics.addConstraint(binding->constraint.get(), true);
  }
}

void Physics::Impl::Step(float dt) {
  // The first Resolve makes the objects that the sync places; the one after it handles rebuilds
  // that a changed scale or layer asked for.
  Resolve();
  SyncFromNodes();
  Resolve();
  SyncJoints();
  for (auto& binding : bodies) {
    if (!binding->body) continue;
    // Kept because the solver overwrites both velocities during the step.
    binding->velocityBefore = binding->body->getLinearVelocity();
    binding->spinBefore = binding->body->getAngularVelocity();
  }
  // With zero substeps the library advances by the whole dt in a single step, without splitting or
  // interpolating it.
  physics.stepSimulation(dt, 0, dt);
  WriteToNodes();
  CollectContacts();
  for (auto& binding : colliders) binding->moved = false;
}

// ---------------------------------------------------------------- queries

namespace {

// The ball query: every collider whose shape the ball reaches, measured as the library
// measures its shapes (a box is rounded by its margin, a capsule is a segment with a
// radius). For the shapes made here the distance is worked out directly; the library's
// general convex test reaches the same answers through an iterative search (with a costly
// penetration step whenever the ball's centre is inside), and this query runs for every
// hazard check of every frame.
class OverlapQuery final : public btBroadphaseAabbCallback {
 public:
  OverlapQuery(const btVector3& centre, btScalar radius, uint32_t mask,
               std::vector<ColliderBinding*>& hits)
      : _centre(centre), _radius(radius), _mask(mask), _hits(hits) {}

  // Called for objects whose bounding box meets the ball's box; the exact test follows in Reaches.
  // Returning true goes on with the search, so one hit does not end it.
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int kind = object->getUserIndex();
    if (kind == detail::kColliderObject) {
      // An object with a single collider can be dropped early by layer. A body may mix layers, so
      // its children are tested one by one in Visit.
      if (!InMask(*static_cast<const ColliderBinding*>(object->getUserPointer()))) return true;
    } else if (kind != detail::kBodyObject) {
      return true;
    }
    Visit(*object->getCollisionShape(), object->getWorldTransform());
    return true;
  }

 private:
  // Each shape made for a collider carries its binding; a compound's children do.
  void Visit(const btCollisionShape& shape, const btTransform& pose) {
    if (shape.isCompound()) {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        Visit(*compound.getChildShape(i), pose * compound.getChildTransform(i));
      }
      return;
    }
    // The shared empty shape of a body without colliders has no binding and is passed over here.
    auto* binding = static_cast<ColliderBinding*>(shape.getUserPointer());
    if (binding && InMask(*binding) && Reaches(shape, pose)) _hits.push_back(binding);
  }

  bool Reaches(const btCollisionShape& shape, const btTransform& pose) const {
    switch (shape.getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE: {
        const auto& ball = static_cast<const btSphereShape&>(shape);
        return (_centre - pose.getOrigin()).length() <= _radius + ball.getRadius();
      }
      case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        const btVector3 local = pose.invXform(_centre);
        const btVector3 core = box.getHalfExtentsWithoutMargin();
        // Distance from the ball's centre to the box core, per axis, with zero where the centre
        // lies within. For half extents 1 and margin 0.04 the core is 0.96; a centre at (2,0,0) is
        // 1.04 away, so a ball of radius 1.2 reaches it, as 1.04 is below 1.24.
        btVector3 outside = local.absolute() - core;
        outside.setMax(btVector3(0.0f, 0.0f, 0.0f));
        return outside.length() <= _radius + box.getMargin();
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const btVector3 local = pose.invXform(_centre);
        btVector3 closest(0.0f, 0.0f, 0.0f);
        const int axis = capsule.getUpAxis();
        // Nearest point on the middle segment. With half height 0.5 along y and radius 0.5, a
        // centre at (0.8,2,0) is nearest to (0,0.5,0), at distance 1.7, so a ball of radius 1
        // misses, its limit being 1.5.
        closest[axis] = std::clamp(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
        return (local - closest).length() <= _radius + capsule.getRadius();
      }
      case EMPTY_SHAPE_PROXYTYPE:
        return false;
      default:
        if (!shape.isConvex()) return false;
        // Not made by this module today: the library's own distance of a point to the shape.
        btGjkEpaSolver2::sResults result;
        return btGjkEpaSolver2::SignedDistance(_centre, _radius,
                                               static_cast<const btConvexShape*>(&shape), pose,
                                               result) <= 0.0f;
    }
  }

  bool InMask(const ColliderBinding& binding) const {
    // Reads the node's layer as it is now, not the one stored at the last sync. Layer 3 passes a
    // mask of 8, as 8 shifted right by 3 leaves 1.
    return (_mask >> (binding.collider->GetNode().Layer() & 31)) & 1u;
  }

  btVector3 _centre;
  btScalar _radius;
  uint32_t _mask;
  std::vector<ColliderBinding*>& _hits;
};

}  // namespace

void Physics::Impl::Overlap(const Vec3& centre, float radius, int layerMask,
                            std::vector<Collider*>& results) {
  results.clear();
  Resolve();
  // Written this way round so that NaN is turned away too, along with zero and negative radii; the
  // caller gets an empty list.
  if (!(radius > 0.0f)) return;
  queryShape.setUnscaledRadius(radius);
  const btTransform pose(btQuaternion::getIdentity(), ToLibrary(centre));
  btVector3 low;
  btVector3 high;
  queryShape.getAabb(pose, low, high);
  // The hit list is a member that keeps its memory between queries, so calls do not allocate once
  // it has grown.
  hits.clear();
  OverlapQuery query(pose.getOrigin(), queryShape.getRadius(), static_cast<uint32_t>(layerMask),
                     hits);
  physics.getBroadphase()->aabbTest(low, high, query);
  std::sort(hits.begin(), hits.end(), [](const ColliderBinding* a, const ColliderBinding* b) {
    return a->serial < b->serial;
  });
  // unique drops neighbouring repeats only, so it depends on the sort by serial just above.
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  for (ColliderBinding* hit : hits) results.push_back(hit->collider);
}

}  // namespace engine
