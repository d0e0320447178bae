/*
 * Runs a Box2D world in step with the scene's nodes. Enabled bodies and colliders register a
 * binding, and the library fixtures are built later, when a step resolves the bindings marked
 * dirty. Each fixed step carries node changes into the library, advances it, writes the body poses
 * back to the nodes and works out which collider pairs began to touch. Those pairs wait in a queue
 * until a second world system with a later priority delivers them, so callbacks run outside the
 * library's step and may remove colliders or bodies. Fixtures hold raw pointers to bindings, so a
 * fixture must be destroyed before its binding is freed.
 */
#include "engine/physics2d/physics_world2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/callback.h"
#include "engine/core/check.h"
#include "engine/core/node.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/detail/physics2d_internal.h"

namespace engine {

using detail::Body2DBinding;
using detail::Collider2DBinding;

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Lower limit, after scaling, for box half sizes and circle radii, so a collider scaled to zero
// still yields a valid shape. A box of width 0 becomes 0.002 wide.
constexpr float kMinExtent = 0.001f;

b2BodyType ToLibrary(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Dynamic:
      return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
  }
  // Reached only by a value outside the enum, such as a bad cast; it is treated as Dynamic.
  return b2_dynamicBody;
}

// The smallest turn from one angle to another, in (-180, 180].
float SignedTurn(float degrees) {
  // fmod keeps the sign of its input and gives a value strictly between -360 and 360, so one
  // correction below is enough: 350 becomes -10, -270 becomes 90 and -180 becomes 180.
  float turn = std::fmod(degrees, 360.0f);
  if (turn > 180.0f) turn -= 360.0f;
  if (turn <= -180.0f) turn += 360.0f;
  return turn;
}

Vec2 PlanarScale(const Node& node) {
  Vec3 scale = node.LossyScale();
  return {scale.x, scale.y};
}

// The 2D pose of a node: world x, y and the angle about z.
b2Transform PoseOf(const Node& node) {
  Vec3 position = node.Position();
  return {b2Vec2(position.x, position.y), b2Rot(glm::radians(detail::NodeAngleDegrees(node)))};
}

Collider2DBinding* BindingOf(b2Fixture* fixture) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the library keeps our pointer as an integer.
  return reinterpret_cast<Collider2DBinding*>(fixture->GetUserData().pointer);
}

// The key is the same in either order, with the smaller serial in the high half: (7, 3) and (3, 7)
// both give 3 << 32 | 7. Unregister splits the key again to find the pairs of one collider.
uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

// Collects the live components of a node now, so callbacks may add or remove some.
std::vector<Ref<Component>> LiveComponents(const Node& node) {
  std::vector<Ref<Component>> live;
  live.reserve(node.ComponentCount());
  for (size_t i = 0; i < node.ComponentCount(); ++i) {
    Component* component = node.ComponentAt(i);
    if (component->IsActiveAndEnabled()) live.emplace_back(component);
  }
  return live;
}

// Tells the components of one side (its collider's node, then its body's node)
// about the contact; stops as soon as either collider is gone.
void DeliverSide(const Collision2D& collision) {
  Collider2D* own = collision.ownCollider.Get();
  if (!own) return;
  Ref<Node> colliderNode(&own->GetNode());
  Ref<Node> bodyNode;
  // The body's node is added only when it differs from the collider's, so components on a shared
  // node hear of the contact once.
  if (Rigidbody2D* body = collision.ownRigidbody.Get();
      body && &body->GetNode() != &own->GetNode()) {
    bodyNode = Ref<Node>(&body->GetNode());
  }
  for (const Ref<Node>& target : {colliderNode, bodyNode}) {
    Node* node = target.Get();
    if (!node) continue;
    for (const Ref<Component>& ref : LiveComponents(*node)) {
      if (!collision.ownCollider || !collision.collider) return;
      Component* component = ref.Get();
      // The list was taken before the first callback, so a component may have been destroyed or
      // disabled since.
      if (!component || !component->IsActiveAndEnabled()) continue;
      detail::Invoke(*component, "OnCollisionEnter2D",
                     [&] { component->OnCollisionEnter2D(collision); });
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- helpers

namespace detail {

// Turns the node's x axis by its rotation and measures where it points in the x-y plane. The
// result lies within -180..180 and full turns are lost: a node turned by 450 reads as 90. Callers
// that count turns must add them back, as SyncFromNodes does.
float NodeAngleDegrees(const Node& node) {
  Vec3 right = node.Rotation() * Vec3(1.0f, 0.0f, 0.0f);
  return glm::degrees(std::atan2(right.y, right.x));
}

// Scales first and then applies the collider's place in the body, because a b2Transform holds
// rotation and offset but no scale. With scale (2, 3), a quarter turn and offset (5, 0), the point
// (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
b2Vec2 Shapes2D::ToBody(const Vec2& point) const {
  return b2Mul(_local, b2Vec2(point.x * _scale.x, point.y * _scale.y));
}

// CreateFixture clones the shape, so callers may pass one from their stack. The fixture is
// recorded in the list so that it can be destroyed one by one later.
void Shapes2D::Add(const b2Shape& shape) {
  b2FixtureDef def = _def;
  def.shape = &shape;
  _out.push_back(_body.CreateFixture(&def));
}

void Shapes2D::AddBox(const Vec2& center, const Vec2& size) {
  // SetAsBox takes half sizes, which must be positive even when the node is mirrored: size 2 at
  // scale -3 gives 3. The sign of the scale still acts on the centre through ToBody.
  float halfX = std::max(std::abs(size.x * _scale.x) * 0.5f, kMinExtent);
  float halfY = std::max(std::abs(size.y * _scale.y) * 0.5f, kMinExtent);
  b2PolygonShape box;
  box.SetAsBox(halfX, halfY, ToBody(center), _local.q.GetAngle());
  Add(box);
}

void Shapes2D::AddCircle(const Vec2& center, float radius) {
  b2CircleShape circle;
  circle.m_p = ToBody(center);
  // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2, -3) gives
  // 1.5.
  circle.m_radius =
      std::max(std::abs(radius) * std::max(std::abs(_scale.x), std::abs(_scale.y)), kMinExtent);
  Add(circle);
}

void Shapes2D::AddLine(const Vec2& offset, const std::vector<Vec2>& points) {
  // Each neighbouring pair of points gives one edge, so a list of zero or one point adds no
  // fixture.
  for (size_t i = 1; i < points.size(); ++i) {
    b2Vec2 from = ToBody(points[i - 1] + offset);
    b2Vec2 to = ToBody(points[i] + offset);
    // Lengths are compared after scaling, so a line that is fine at scale 1 can lose segments on a
    // very small node. The next segment still starts at its own first point.
    if (b2DistanceSquared(from, to) <= b2_linearSlop * b2_linearSlop) continue;
    b2EdgeShape edge;
    edge.SetTwoSided(from, to);
    Add(edge);
  }
}

}  // namespace detail

// ---------------------------------------------------------------- system

// Delivers the queued 2D contacts once both worlds have stepped.
class Physics2DCallbacks final : public WorldSystem {
 public:
  explicit Physics2DCallbacks(World& world) : WorldSystem(world) {}
  // A system has one priority, so delivery needs a system of its own to run after the 3D step,
  // which lies between the 2D step and this.
  [[nodiscard]] int Priority() const override { return Physics2D::kCallbackPriority; }
  void OnPhase(FramePhase phase) override {
    if (phase != FramePhase::Physics) return;
    if (Physics2D* physics = GetWorld().FindSystem<Physics2D>()) physics->DeliverContacts();
  }
};

Physics2D::Physics2D(World& world) : WorldSystem(world), _impl(std::make_unique<Impl>(world)) {
  // Creating the delivery system here ties it to the simulation: wherever contacts are queued,
  // something empties the queue.
  world.GetSystem<Physics2DCallbacks>();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the public header only
// declares that type.
Physics2D::~Physics2D() = default;

Physics2D& Physics2D::Of(World& world) {
  return world.GetSystem<Physics2D>();
}

void Physics2D::OnPhase(FramePhase phase) {
  if (phase == FramePhase::Physics) Step(GetWorld().GetTime().FixedDelta());
}

void Physics2D::Step(float dt) {
  _impl->Step(dt);
}

void Physics2D::DeliverContacts() {
  _impl->Deliver();
}

Vec2 Physics2D::Gravity() const {
  b2Vec2 gravity = _impl->physics.GetGravity();
  return {gravity.x, gravity.y};
}

void Physics2D::SetGravity(const Vec2& gravity) {
  _impl->physics.SetGravity(b2Vec2(gravity.x, gravity.y));
}

bool Physics2D::LayersCollide(int layerA, int layerB) const {
  if (!ENGINE_CHECK(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32, "layers are 0..31"))
    return false;
  // Row A, bit B: layers 2 and 5 are looked up as bit 5 of row 2. The masks keep the index and the
  // shift in range.
  return (_impl->layerRows[static_cast<size_t>(layerA & 31)] >> (layerB & 31)) & 1u;
}

void Physics2D::SetLayersCollide(int layerA, int layerB, bool collide) {
  if (!ENGINE_CHECK(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32, "layers are 0..31"))
    return;
  // Both rows are written so the table stays symmetric. ShouldCollide reads just one of them and
  // relies on this.
  auto set = [&](int row, int column) {
    uint32_t bit = 1u << (column & 31);
    uint32_t& bits = _impl->layerRows[static_cast<size_t>(row & 31)];
    bits = collide ? (bits | bit) : (bits & ~bit);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // The library does not ask the filter again about contacts it already has, so without this,
  // touching colliders would keep their old answer.
  _impl->RefilterAll();
}

int Physics2D::BodyCount() const {
  return _impl->physics.GetBodyCount();
}

// ---------------------------------------------------------------- impl

Physics2D::Impl::Impl(World& owner) : world(owner), physics(b2Vec2(0.0f, -9.81f)) {
  layerRows.fill(~0u);
  // The library calls back into this object during its step: ShouldCollide for candidate pairs and
  // BeginContact for new touches.
  physics.SetContactListener(this);
  physics.SetContactFilter(this);
  physics.SetAllowSleeping(false);
}

Physics2D::Impl::~Impl() {
  // Components unregister in OnDisable, which the world runs before its systems go.
  ENGINE_CHECK(bodies.empty() && colliders.empty(), "2D physics destroyed before its components");
  physics.SetContactListener(nullptr);
  physics.SetContactFilter(nullptr);
}

void Physics2D::Impl::Register(Collider2D& collider) {
  auto binding = std::make_unique<Collider2DBinding>();
  binding->collider = &collider;
  // The serial is given once and survives disabling, which keeps the order of first activation.
  // The entry number below is new for each registration, which lets StillIn tell a collider that
  // left and came back from one that stayed.
  if (collider._serial == 0) collider._serial = ++nextSerial;
  binding->serial = collider._serial;
  binding->entry = ++entries;
  binding->layer = collider.GetNode().Layer();
  collider._binding = binding.get();
  // Bindings live behind unique_ptr so their addresses hold while the vector grows; fixtures and
  // the collider keep raw pointers to them.
  colliders.push_back(std::move(binding));
  needsResolve = true;
}

void Physics2D::Impl::Unregister(Collider2D& collider) {
  Collider2DBinding* binding = collider._binding;
  if (!binding) return;
  Body2DBinding* owner = binding->owner;
  Detach(*binding);
  // Destroying a fixture makes the library recompute the body's mass from density, so the mass set
  // on the component has to be applied again.
  if (owner) ApplyMass(*owner);
  collider._binding = nullptr;
  // Touching again after coming back is a new beginning.
  std::erase_if(touching, [&](uint64_t pair) {
    return static_cast<uint32_t>(pair >> 32) == binding->serial ||
           static_cast<uint32_t>(pair) == binding->serial;
  });
  // Frees the binding, so this comes last, after its fixtures and the collider's pointer to it are
  // gone.
  std::erase_if(colliders, [&](const auto& c) { return c.get() == binding; });
}

void Physics2D::Impl::Register(Rigidbody2D& rigidbody) {
  auto binding = std::make_unique<Body2DBinding>();
  Node& node = rigidbody.GetNode();
  b2Transform pose = PoseOf(node);
  b2BodyDef def;
  def.type = ToLibrary(rigidbody._bodyType);
  def.position = pose.p;
  def.angle = pose.q.GetAngle();
  def.linearVelocity = b2Vec2(rigidbody._velocity.x, rigidbody._velocity.y);
  def.angularVelocity = rigidbody._freezeRotation ? 0.0f : glm::radians(rigidbody._angularVelocity);
  def.linearDamping = rigidbody._linearDrag;
  def.angularDamping = rigidbody._angularDrag;
  def.fixedRotation = rigidbody._freezeRotation;
  def.gravityScale = rigidbody._gravityScale;
  def.allowSleep = false;
  def.userData.pointer = reinterpret_cast<uintptr_t>(binding.get());
  binding->rigidbody = &rigidbody;
  binding->body = physics.CreateBody(&def);
  // Remembering the matrix the body was made from keeps the next SyncFromNodes from taking the
  // node as moved.
  binding->lastMatrix = node.LocalToWorld();
  binding->builtScale = PlanarScale(node);
  rigidbody._binding = binding.get();
  bodies.push_back(std::move(binding));

  // Colliders below now belong to this body (unless a nearer body holds them).
  for (Collider2D* collider : node.GetComponentsInChildren<Collider2D>()) {
    // Colliders held by a nearer body are marked too; FindOwner gives them the same body again. A
    // collider without a binding is not registered and needs no mark.
    if (collider->_binding) collider->_binding->dirty = true;
  }
  needsResolve = true;
}

void Physics2D::Impl::Unregister(Rigidbody2D& rigidbody) {
  Body2DBinding* binding = rigidbody._binding;
  if (!binding) return;
  // The motion is saved on the component because the library body is about to go. Register starts
  // the next body from these values.
  b2Vec2 velocity = binding->body->GetLinearVelocity();
  rigidbody._velocity = {velocity.x, velocity.y};
  rigidbody._angularVelocity = glm::degrees(binding->body->GetAngularVelocity());
  // Its colliders become fixed (or join a body further up) at the next resolve,
  // unless they are on their way out too.
  for (Collider2DBinding* collider : binding->attached) {
    for (b2Fixture* fixture : collider->fixtures) binding->body->DestroyFixture(fixture);
    collider->fixtures.clear();
    // The owner must be cleared before the body is destroyed: Attach calls Detach first, which
    // would otherwise use the dead body.
    collider->owner = nullptr;
    collider->dirty = true;
    needsResolve = true;
  }
  physics.DestroyBody(binding->body);
  rigidbody._binding = nullptr;
  std::erase_if(bodies, [&](const auto& b) { return b.get() == binding; });
}

void Physics2D::Impl::MarkDirty(Collider2D& collider) {
  // An unregistered collider has nothing to rebuild.
  if (!collider._binding) return;
  collider._binding->dirty = true;
  needsResolve = true;
}

// Gives a dynamic body the mass set on its component while keeping how its shapes spread that
// mass. Fixtures are made with density 1, so the library first weighs them by area. With a total
// area of 4 and a mass of 2, mass and inertia are both halved and the centre of mass stays put.
void Physics2D::Impl::ApplyMass(Body2DBinding& binding) {
  binding.massDirty = false;
  if (binding.body->GetType() != b2_dynamicBody) return;
  // The floor keeps a zero or negative mass from reaching the library and the division of inertia.
  float mass = std::max(binding.rigidbody->_mass, 1e-4f);
  b2MassData data;
  binding.body->GetMassData(&data);
  if (data.mass > 0.0f && binding.body->GetFixtureList()) {
    data.I *= mass / data.mass;
    data.mass = mass;
  } else {
    // No area to weigh (no shapes, or only lines): a unit square's inertia.
    data.mass = mass;
    data.center = b2Vec2_zero;
    // A square of side 1 has inertia m * (1 + 1) / 12, which is m / 6; a mass of 3 gives 0.5.
    data.I = mass / 6.0f;
  }
  binding.body->SetMassData(&data);
}

// Walks from the collider's node towards the root, so the nearest registered body wins. An enabled
// body that has no binding yet is passed over; when it registers, it marks the colliders below it
// dirty and they move to it.
Body2DBinding* Physics2D::Impl::FindOwner(const Collider2D& collider) const {
  for (const Node* node = &collider.GetNode(); node; node = node->Parent()) {
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
      auto* body = dynamic_cast<Rigidbody2D*>(node->ComponentAt(i));
      if (body && body->IsActiveAndEnabled() && body->_binding) return body->_binding;
    }
  }
  return nullptr;
}

// Removes the fixtures from whichever body holds them: a shared Rigidbody2D body, which stays and
// needs its mass again, or the collider's own static body, which goes as a whole. The owner
// pointer is left set, so the caller must reset it or drop the binding.
void Physics2D::Impl::Detach(Collider2DBinding& binding) {
  if (binding.owner) {
    for (b2Fixture* fixture : binding.fixtures) binding.owner->body->DestroyFixture(fixture);
    std::erase(binding.owner->attached, &binding);
    binding.owner->massDirty = true;
  }
  if (binding.ownBody) physics.DestroyBody(binding.ownBody);  // takes its fixtures along
  binding.fixtures.clear();
  binding.ownBody = nullptr;
}

void Physics2D::Impl::Attach(Collider2DBinding& binding) {
  // A rebuild starts from nothing; otherwise the old fixtures would stay on the body beside the
  // new ones.
  Detach(binding);
  binding.owner = nullptr;
  binding.dirty = false;
  Collider2D& collider = *binding.collider;
  Node& node = collider.GetNode();

  b2FixtureDef def;
  def.friction = std::max(collider._material.friction, 0.0f);
  def.restitution = std::max(collider._material.bounciness, 0.0f);
  // Equal density makes colliders share the body's mass by area. Boxes of area 1 and 3 on a body
  // of mass 2 count for 0.5 and 1.5 once ApplyMass has scaled the total.
  def.density = 1.0f;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&binding);

  b2Transform pose = PoseOf(node);
  b2Body* body = nullptr;
  b2Transform local;
  local.SetIdentity();
  if (Body2DBinding* owner = FindOwner(collider)) {
    // The collider's place in its body's frame, from the two nodes.
    local = b2MulT(PoseOf(owner->rigidbody->GetNode()), pose);
    body = owner->body;
    binding.owner = owner;
    owner->attached.push_back(&binding);
    owner->massDirty = true;
  } else {
    // A collider with no body above it gets a static body at its node's pose, so its fixtures sit
    // at the identity transform within it.
    b2BodyDef bodyDef;
    bodyDef.type = b2_staticBody;
    bodyDef.position = pose.p;
    bodyDef.angle = pose.q.GetAngle();
    binding.ownBody = physics.CreateBody(&bodyDef);
    body = binding.ownBody;
  }
  // The scale is baked into the fixtures, so it is kept to notice later that they no longer fit.
  binding.builtScale = PlanarScale(node);
  binding.lastMatrix = node.LocalToWorld();
  binding.layer = node.Layer();
  detail::Shapes2D shapes(*body, local, binding.builtScale, def, binding.fixtures);
  collider.BuildShapes(shapes);
}

void Physics2D::Impl::Resolve() {
  if (!needsResolve) return;
  // Cleared before the work, so a request raised while attaching is kept for the next call.
  needsResolve = false;
  for (auto& collider : colliders) {
    if (collider->dirty) Attach(*collider);
  }
  // Masses come second because Attach changes the fixtures and marks their bodies.
  for (auto& body : bodies) {
    if (body->massDirty) ApplyMass(*body);
  }
}

void Physics2D::Impl::RefilterAll() {
  for (auto& collider : colliders) {
    for (b2Fixture* fixture : collider->fixtures) fixture->Refilter();
  }
}

void Physics2D::Impl::SyncFromNodes() {
  for (auto& binding : bodies) {
    Node& node = binding->rigidbody->GetNode();
    Mat4 matrix = node.LocalToWorld();
    // WriteToNodes stores the matrix it produced, so a difference here means something other than
    // the step moved the node.
    if (matrix == binding->lastMatrix) continue;
    // Code moved the node: the body jumps there, keeping its count of turns.
    binding->lastMatrix = matrix;
    b2Body& body = *binding->body;
    Vec3 position = node.Position();
    float current = glm::degrees(body.GetAngle());
    // The node's angle has no turn count, so the body moves by the shortest turn from where it is.
    // A body at 730 whose node now reads 20 gets a turn of 10 and ends at 740, still two full
    // turns on.
    float degrees = current + SignedTurn(detail::NodeAngleDegrees(node) - current);
    body.SetTransform(b2Vec2(position.x, position.y), glm::radians(degrees));
    binding->hasExactAngle = false;
    // A move or turn needs just the new transform, but a new scale means new fixtures.
    if (PlanarScale(node) != binding->builtScale) {
      binding->builtScale = PlanarScale(node);
      for (Collider2DBinding* collider : binding->attached) collider->dirty = true;
      needsResolve = true;
    }
  }
  for (auto& binding : colliders) {
    Node& node = binding->collider->GetNode();
    if (node.Layer() != binding->layer) {
      binding->layer = node.Layer();
      for (b2Fixture* fixture : binding->fixtures) fixture->Refilter();
    }
    // Only colliders with their own static body are moved here; the others are carried by their
    // Rigidbody2D.
    if (!binding->ownBody) continue;
    Mat4 matrix = node.LocalToWorld();
    if (matrix == binding->lastMatrix) continue;
    binding->lastMatrix = matrix;
    if (PlanarScale(node) != binding->builtScale) {
      binding->dirty = true;
      needsResolve = true;
      // No transform is set here, since Attach makes a new static body at the current pose.
      continue;
    }
    b2Transform pose = PoseOf(node);
    binding->ownBody->SetTransform(pose.p, pose.q.GetAngle());
  }
}

void Physics2D::Impl::WriteToNodes() {
  for (auto& binding : bodies) {
    b2Body& body = *binding->body;
    if (binding->sweeping) {
      // Land exactly on the angle asked for; the step's spin was only the means.
      binding->sweeping = false;
      // Damping and contacts can change the spin during the step, so the angle reached may be a
      // little off the target.
      float radians = glm::radians(binding->moveRotationDegrees);
      body.SetTransform(body.GetPosition(), radians);
      body.SetAngularVelocity(binding->savedAngularVelocity);
      binding->hasExactAngle = true;
      binding->exactRadians = radians;
      binding->exactDegrees = binding->moveRotationDegrees;
    }
    // The step does not move static bodies, so their nodes need no update.
    if (body.GetType() == b2_staticBody) continue;
    Node& node = binding->rigidbody->GetNode();
    b2Vec2 position = body.GetPosition();
    node.SetPosition({position.x, position.y, node.Position().z});
    node.SetRotation(QuatFromZ(binding->rigidbody->Rotation()));
    // Read back from the node after both setters, so rounding inside the node cannot look like a
    // move by code on the next step.
    binding->lastMatrix = node.LocalToWorld();
  }
}

// The first Resolve builds what changed since the last step, and the second rebuilds what
// SyncFromNodes found rescaled, so that the step already uses it. Nodes are written only after the
// library has stepped, and pairs are collected last from its final contact list.
void Physics2D::Impl::Step(float dt) {
  Resolve();
  SyncFromNodes();
  Resolve();
  for (auto& binding : bodies) {
    if (!binding->moveRotationPending) continue;
    binding->moveRotationPending = false;
    b2Body& body = *binding->body;
    // A static body cannot spin, and a step of zero length would divide by zero, so the angle is
    // set at once instead.
    if (body.GetType() == b2_staticBody || dt <= 0.0f) {
      binding->rigidbody->SetRotation(binding->moveRotationDegrees);
      continue;
    }
    // Spin at the rate that reaches the angle in this step, so the sweep finds contacts.
    binding->sweeping = true;
    binding->savedAngularVelocity = body.GetAngularVelocity();
    // The difference is not wrapped, so going from 10 to 370 degrees is a full turn. From 0 to 9
    // degrees with dt 0.02 the turn is 0.157 radians and the rate about 7.85 radians per second.
    float turn = glm::radians(binding->moveRotationDegrees) - body.GetAngle();
    body.SetAngularVelocity(turn / dt);
  }
  physics.Step(dt, kVelocityIterations, kPositionIterations);
  WriteToNodes();
  CollectBegunPairs();
}

void Physics2D::Impl::CollectBegunPairs() {
  // A collider pair begins once, however many of its fixtures touch (an edge
  // line is several), and not again while any of them still touches.
  scratch.clear();
  for (b2Contact* contact = physics.GetContactList(); contact; contact = contact->GetNext()) {
    // The library also lists pairs whose bounding boxes merely overlap, so touching has to be
    // tested.
    if (!contact->IsTouching() || !contact->IsEnabled()) continue;
    auto* a = BindingOf(contact->GetFixtureA());
    auto* b = BindingOf(contact->GetFixtureB());
    if (a && b) scratch.push_back(PairKey(a->serial, b->serial));
  }
  std::sort(scratch.begin(), scratch.end());
  scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
  for (detail::Contact2D& contact : begun) {
    // At this point touching holds the pairs of the previous step plus those queued in this loop.
    // A ball that rolls from one segment of a line to the next starts a new library contact, but
    // its pair is found here and no second beginning is queued.
    if (std::binary_search(touching.begin(), touching.end(), contact.pair)) continue;
    // Inserting in sorted place keeps the binary search valid and catches a second fixture of the
    // same pair.
    touching.insert(std::lower_bound(touching.begin(), touching.end(), contact.pair), contact.pair);
    contacts.push_back(contact);
  }
  begun.clear();
  // The pairs touching now become the reference for the next step. A pair that began and ended
  // within this step drops out and may begin again.
  touching.swap(scratch);
}

bool Physics2D::Impl::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  auto* a = BindingOf(fixtureA);
  auto* b = BindingOf(fixtureB);
  // A fixture without a binding has no layer to look up, so it meets nothing.
  if (!a || !b) return false;
  return (layerRows[static_cast<size_t>(a->layer & 31)] >> (b->layer & 31)) & 1u;
}

// Called from inside the library's step, when bodies and fixtures must not be created or
// destroyed, so it just records the contact. The velocities are read before the solver answers
// this contact, so they show the approach and not the bounce.
void Physics2D::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  auto* a = BindingOf(fixtureA);
  auto* b = BindingOf(fixtureB);
  if (!a || !b) return;
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  b2Vec2 point = contact->GetManifold()->pointCount > 0 ? manifold.points[0]
                                                        : fixtureA->GetBody()->GetWorldCenter();
  b2Vec2 velocityA = fixtureA->GetBody()->GetLinearVelocityFromWorldPoint(point);
  b2Vec2 velocityB = fixtureB->GetBody()->GetLinearVelocityFromWorldPoint(point);
  b2Vec2 normal = manifold.normal;
  // The library's normal points from its fixture A to its fixture B, so swapping the sides must
  // also flip it. Serials 7 and 3 with normal (0, 1) are queued as 3 and 7 with normal (0, -1).
  if (a->serial > b->serial) {  // the side that became active first is told first
    std::swap(a, b);
    std::swap(velocityA, velocityB);
    normal = -normal;
  }
  detail::Contact2D queued;
  queued.pair = PairKey(a->serial, b->serial);
  queued.colliderA = Ref<Collider2D>(a->collider);
  queued.colliderB = Ref<Collider2D>(b->collider);
  queued.entryA = a->entry;
  queued.entryB = b->entry;
  // A fixed collider has no owner, and its body reference stays empty.
  if (a->owner) queued.bodyA = Ref<Rigidbody2D>(a->owner->rigidbody);
  if (b->owner) queued.bodyB = Ref<Rigidbody2D>(b->owner->rigidbody);
  queued.point = {point.x, point.y};
  queued.normal = {normal.x, normal.y};
  queued.velocityA = {velocityA.x, velocityA.y};
  queued.velocityB = {velocityB.x, velocityB.y};
  begun.push_back(queued);
}

// True while the collider exists, is registered and is still in the same registration as when the
// contact was recorded. One that was disabled and enabled again has a new entry number and fails.
bool Physics2D::Impl::StillIn(const Ref<Collider2D>& collider, uint64_t entry) {
  const Collider2D* live = collider.Get();
  return live && live->_binding && live->_binding->entry == entry;
}

void Physics2D::Impl::Deliver() {
  if (contacts.empty()) return;
  std::vector<detail::Contact2D> delivering;
  // Emptying the queue before the first callback keeps the loop apart from contacts queued later.
  delivering.swap(contacts);
  for (const detail::Contact2D& contact : delivering) {
    // An earlier callback of this delivery may have taken either collider out
    // of the world: the contacts it began in this step go with it. Inside one
    // contact, the second side still hears of a collider the first side's
    // callback just disabled.
    if (!StillIn(contact.colliderA, contact.entryA) || !StillIn(contact.colliderB, contact.entryB))
      continue;
    // Each side hears of the other: A, which became active first, is told first.
    DeliverSide({contact.colliderB, contact.bodyB, contact.colliderA, contact.bodyA, contact.point,
                 -contact.normal, contact.velocityB - contact.velocityA});
    // The second side can be told only if it is still there after the first side's callbacks.
    if (!StillIn(contact.colliderB, contact.entryB)) continue;
    // Each side gets the normal pointing from the other towards itself and the other's velocity
    // relative to its own. With A at rest and B moving at (0, -5), A is given (0, -5) and B is
    // given (0, 5).
    DeliverSide({contact.colliderA, contact.bodyA, contact.colliderB, contact.bodyB, contact.point,
                 contact.normal, contact.velocityA - contact.velocityB});
  }
}

}  // namespace engine
