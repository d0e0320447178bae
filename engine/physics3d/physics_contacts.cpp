// Which 3D object pairs the library tracks, which collider pairs began to
// touch in a step, and telling the components about them.

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "engine/core/callback.h"
#include "engine/core/node.h"
#include "engine/physics3d/collision.h"
#include "engine/physics3d/detail/physics3d_internal.h"

namespace engine {

using detail::BodyBinding;
using detail::ColliderBinding;
using detail::FromLibrary;

namespace {

// What the pair filter needs to know about one library object.
struct Side {
  uint32_t layerBits = 0;
  const BodyBinding* body = nullptr;  // the body it moves with, if any
};

Side SideOf(const btCollisionObject& object) {
  if (object.getUserIndex() == detail::kBodyObject) {
    auto* body = static_cast<const BodyBinding*>(object.getUserPointer());
    return {body->layerBits, body};
  }
  if (object.getUserIndex() == detail::kColliderObject) {
    auto* collider = static_cast<const ColliderBinding*>(object.getUserPointer());
    return {1u << (collider->layer & 31), collider->owner};
  }
  return {};
}

// A collider's own object that has not moved since it entered the world (see stirred).
bool Still(const btCollisionObject& object) {
  return object.getUserIndex() == detail::kColliderObject &&
         !static_cast<const ColliderBinding*>(object.getUserPointer())->stirred;
}

// The collider behind one side of a contact point (a child, for a compound).
ColliderBinding* ColliderAt(const btCollisionObject& object, int childIndex) {
  if (object.getUserIndex() == detail::kColliderObject) {
    return static_cast<ColliderBinding*>(object.getUserPointer());
  }
  if (object.getUserIndex() != detail::kBodyObject) return nullptr;
  auto* body = static_cast<const BodyBinding*>(object.getUserPointer());
  if (childIndex >= 0 && static_cast<size_t>(childIndex) < body->children.size()) {
    return body->children[static_cast<size_t>(childIndex)];
  }
  return body->children.size() == 1 ? body->children.front() : nullptr;
}

Vec3 VelocityAt(const ColliderBinding& collider, const btVector3& point) {
  if (collider.object) {
    if (auto* body = btRigidBody::upcast(collider.object.get()))
      return FromLibrary(body->getLinearVelocity());
    return Vec3(0.0f);
  }
  if (collider.owner && collider.owner->body) {
    const BodyBinding& owner = *collider.owner;
    btVector3 arm = point - owner.body->getCenterOfMassPosition();
    return FromLibrary(owner.velocityBefore + owner.spinBefore.cross(arm));
  }
  return Vec3(0.0f);
}

Ref<Rigidbody> BodyOf(const ColliderBinding& collider) {
  return collider.owner ? Ref<Rigidbody>(collider.owner->rigidbody) : Ref<Rigidbody>();
}

// The live components of a side's collider node, then of its body node when
// that is another node. Collected up front so callbacks may add or remove some.
std::vector<Ref<Component>> Listeners(const Collider& collider, const Rigidbody* body) {
  std::vector<Ref<Component>> listeners;
  auto add = [&](const Node& node) {
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
      Component* component = node.ComponentAt(i);
      if (component->IsActiveAndEnabled()) listeners.emplace_back(component);
    }
  };
  add(collider.GetNode());
  if (body && &body->GetNode() != &collider.GetNode()) add(body->GetNode());
  return listeners;
}

// Calls one side's listeners while both colliders still exist.
template <class Call>
void Tell(const Ref<Collider>& own, const Ref<Rigidbody>& ownBody, const Ref<Collider>& other,
          std::string_view callback, Call call) {
  Collider* ownCollider = own.Get();
  if (!ownCollider || !other) return;
  for (const Ref<Component>& ref : Listeners(*ownCollider, ownBody.Get())) {
    if (!own || !other) return;
    Component* component = ref.Get();
    if (!component || !component->IsActiveAndEnabled()) continue;
    detail::Invoke(*component, callback, [&] { call(*component); });
  }
}

// One library manifold's points as one record per collider pair, in the manifold's order:
// the first touching point (or the first point, when none touches).
void AddManifoldPoints(const btPersistentManifold& manifold,
                       std::vector<detail::ContactPoint3D>& points) {
  const btCollisionObject& objectA = *manifold.getBody0();
  const btCollisionObject& objectB = *manifold.getBody1();
  const size_t first = points.size();
  for (int j = 0; j < manifold.getNumContacts(); ++j) {
    const btManifoldPoint& point = manifold.getContactPoint(j);
    ColliderBinding* a = ColliderAt(objectA, point.m_index0);
    ColliderBinding* b = ColliderAt(objectB, point.m_index1);
    if (!a || !b || a == b) continue;
    // Points a little apart count: the solver already acts on them in this step.
    const bool touching = point.getDistance() < manifold.getContactBreakingThreshold();
    // Pairs are kept lower serial first; the library's normal pushes its first object.
    const bool swap = a->serial > b->serial;
    const uint64_t pair = detail::PairKey(a->serial, b->serial);
    if (points.size() > first && points.back().pair == pair) {
      detail::ContactPoint3D& record = points.back();
      if (!record.touching && touching) {
        record.point = &point;
        record.touching = true;
      }
      continue;
    }
    points.push_back({pair, swap ? b : a, swap ? a : b, &point, touching, swap});
  }
}

// The contact points the library holds, between colliders, as one record per collider
// pair and manifold, sorted by collider pair (a manifold's order kept within a pair).
void GatherPoints(btCollisionDispatcher& dispatcher, std::vector<detail::ContactPoint3D>& points) {
  points.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
    if (manifold.getNumContacts() > 0) AddManifoldPoints(manifold, points);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& x, const auto& y) { return x.pair < y.pair; });
}

// The contact to deliver for a pair that began to touch at this point.
detail::Contact3D BeganContact(const detail::ContactPoint3D& p) {
  detail::Contact3D contact;
  contact.colliderA = Ref<Collider>(p.a->collider);
  contact.colliderB = Ref<Collider>(p.b->collider);
  contact.entryA = p.a->entry;
  contact.entryB = p.b->entry;
  contact.bodyA = BodyOf(*p.a);
  contact.bodyB = BodyOf(*p.b);
  contact.trigger = p.a->collider->IsTrigger() || p.b->collider->IsTrigger();
  const btManifoldPoint& point = *p.point;
  const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
  contact.point = FromLibrary(at);
  contact.normal = FromLibrary(p.swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
  contact.velocityA = VelocityAt(*p.a, at);
  contact.velocityB = VelocityAt(*p.b, at);
  return contact;
}

}  // namespace

bool Physics::Impl::Meets(uint32_t layerBitsA, uint32_t layerBitsB) const {
  for (uint32_t bits = layerBitsA; bits != 0; bits &= bits - 1) {
    if (layerRows[static_cast<size_t>(std::countr_zero(bits))] & layerBitsB) return true;
  }
  return false;
}

bool Physics::Impl::MayMeet(const btCollisionObject& objectA,
                            const btCollisionObject& objectB) const {
  Side a = SideOf(objectA);
  Side b = SideOf(objectB);
  if (!a.body && !b.body) return false;  // two fixed colliders never meet
  if (a.body == b.body) return false;    // parts of one body
  return Meets(a.layerBits, b.layerBits);
}

bool Physics::Impl::needBroadphaseCollision(btBroadphaseProxy* proxyA,
                                            btBroadphaseProxy* proxyB) const {
  if (proxyA->m_uniqueId > proxyB->m_uniqueId) std::swap(proxyA, proxyB);  // as pairs are kept
  auto& a = *static_cast<btCollisionObject*>(proxyA->m_clientObject);
  auto& b = *static_cast<btCollisionObject*>(proxyB->m_clientObject);
  if (!MayMeet(a, b)) return false;
  if (!Still(a) || !Still(b)) return true;
  // The library asks while it adds an object; the filter is the one place that hears of
  // the pair, and this world's own state is what it updates.
  const_cast<Impl*>(this)->MeetStill(a, b);
  return false;
}

namespace {

// A collider's own object (fixed, kinematic, or a trigger moving with its body) that has
// not been built or placed since the last step; a dynamic body's object never rests.
bool Resting(const btCollisionObject& object) {
  if (object.getUserIndex() != detail::kColliderObject) return false;
  return !static_cast<const ColliderBinding*>(object.getUserPointer())->moved;
}

}  // namespace

void Physics::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
  // Neither side is moved by the solver, nor moved by code since the pair was last worked
  // out: its contact points are the ones it has. A pile of props lying where the level put
  // them costs nothing per step, however many of them overlap.
  if (pair.m_algorithm &&
      Resting(*static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)) &&
      Resting(*static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject))) {
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool Physics::Impl::WorkOut(btCollisionObject& a, btCollisionObject& b,
                            const std::function<void(const detail::ContactPoint3D&)>& use) {
  // As the library's near callback does for a new pair. It looks at no pair of two resting
  // objects, and a still kinematic object rests: it is woken for the while.
  const int state = a.getActivationState();
  a.forceActivationState(ACTIVE_TAG);
  btCollisionObjectWrapper wrapA(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper wrapB(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
  bool touched = false;
  if (btCollisionAlgorithm* algorithm =
          dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS)) {
    btManifoldResult result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, physics.getDispatchInfo(), &result);
    btManifoldArray manifolds;
    algorithm->getAllContactManifolds(manifolds);
    thread_local std::vector<detail::ContactPoint3D> records;
    records.clear();
    for (int i = 0; i < manifolds.size(); ++i) AddManifoldPoints(*manifolds[i], records);
    for (const detail::ContactPoint3D& record : records) {
      if (!record.touching) continue;
      use(record);
      touched = true;
      break;
    }
    // Its manifold is the newest: releasing it leaves the others in their order.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
  }
  a.forceActivationState(state);
  return touched;
}

void Physics::Impl::MeetStill(btCollisionObject& a, btCollisionObject& b) {
  WorkOut(a, b, [&](const detail::ContactPoint3D& p) { contacts.push_back(BeganContact(p)); });
}

void Physics::Impl::Stir(ColliderBinding& binding) {
  if (binding.stirred) return;
  binding.stirred = true;
  btCollisionObject* object = binding.object.get();
  if (!object || !object->getBroadphaseHandle()) return;
  // The still objects it overlaps met it when the later of the two came in; those that
  // touched began then and must not begin again once the library tracks the pair.
  struct Near final : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } near;
  const btBroadphaseProxy& own = *object->getBroadphaseHandle();
  broadphase.aabbTest(own.m_aabbMin, own.m_aabbMax, near);
  const size_t before = touching.size();
  for (btCollisionObject* other : near.found) {
    if (other == object || !Still(*other) || !MayMeet(*object, *other)) continue;
    const btBroadphaseProxy& theirs = *other->getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(own.m_aabbMin, own.m_aabbMax, theirs.m_aabbMin, theirs.m_aabbMax))
      continue;
    const bool ownFirst = own.m_uniqueId < theirs.m_uniqueId;  // as the filter met them
    WorkOut(ownFirst ? *object : *other, ownFirst ? *other : *object,
            [&](const detail::ContactPoint3D& p) { touching.push_back(p.pair); });
  }
  if (touching.size() != before) {
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  }
  // A kinematic object rests while it is still (the library leaves resting ones alone).
  if (binding.owner) object->forceActivationState(DISABLE_DEACTIVATION);
}

void Physics::Impl::Refind(ColliderBinding& binding) {
  btCollisionObject* object = binding.object.get();
  if (!object || !object->getBroadphaseHandle()) return;
  physics.updateSingleAabb(object);
  struct Add final : btBroadphaseAabbCallback {
    btBroadphaseProxy* own = nullptr;
    btOverlappingPairCache* pairs = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      if (proxy == own) return true;
      auto* other = const_cast<btBroadphaseProxy*>(proxy);  // the library hands its own proxy back
      if (TestAabbAgainstAabb2(own->m_aabbMin, own->m_aabbMax, other->m_aabbMin,
                               other->m_aabbMax)) {
        pairs->addOverlappingPair(own, other);  // the filter decides; a known pair stays
      }
      return true;
    }
  } add;
  add.own = object->getBroadphaseHandle();
  add.pairs = physics.getPairCache();
  broadphase.aabbTest(add.own->m_aabbMin, add.own->m_aabbMax, add);
}

void Physics::Impl::CollectContacts() {
  GatherPoints(dispatcher, points);
  scratch.clear();
  auto before = touching.begin();  // both lists are sorted: one walk along each
  for (size_t first = 0; first < points.size();) {
    size_t end = first;
    const detail::ContactPoint3D* touchingPoint = nullptr;
    while (end < points.size() && points[end].pair == points[first].pair) {
      if (!touchingPoint && points[end].touching) touchingPoint = &points[end];
      ++end;
    }
    uint64_t pair = points[first].pair;
    before = std::lower_bound(before, touching.end(), pair);
    bool wasTouching = before != touching.end() && *before == pair;
    if (touchingPoint || wasTouching) scratch.push_back(pair);
    if (touchingPoint && !wasTouching) contacts.push_back(BeganContact(*touchingPoint));
    first = end;
  }
  touching.swap(scratch);
}

bool Physics::Impl::StillIn(const Ref<Collider>& collider, uint64_t entry) {
  const Collider* live = collider.Get();
  return live && live->_binding && live->_binding->entry == entry;
}

void Physics::Impl::Deliver() {
  if (contacts.empty()) return;
  std::vector<detail::Contact3D> delivering;
  delivering.swap(contacts);
  for (const detail::Contact3D& c : delivering) {
    // An earlier callback of this delivery may have taken either collider out
    // of the world (a gem collected by a prop's first collider): the contacts
    // it began in this step go with it. Inside one contact, the second side
    // still hears of a collider the first side's callback just disabled.
    if (!StillIn(c.colliderA, c.entryA) || !StillIn(c.colliderB, c.entryB)) continue;
    if (c.trigger) {
      Tell(c.colliderA, c.bodyA, c.colliderB, "OnTriggerEnter",
           [&](Component& component) { component.OnTriggerEnter(*c.colliderB); });
      if (!StillIn(c.colliderB, c.entryB)) continue;
      Tell(c.colliderB, c.bodyB, c.colliderA, "OnTriggerEnter",
           [&](Component& component) { component.OnTriggerEnter(*c.colliderA); });
      continue;
    }
    Collision forA{
        c.colliderB, c.bodyB, c.colliderA, c.bodyA, c.point, c.normal, c.velocityB - c.velocityA};
    Tell(c.colliderA, c.bodyA, c.colliderB, "OnCollisionEnter",
         [&](Component& component) { component.OnCollisionEnter(forA); });
    if (!StillIn(c.colliderB, c.entryB)) continue;
    Collision forB{
        c.colliderA, c.bodyA, c.colliderB, c.bodyB, c.point, -c.normal, c.velocityA - c.velocityB};
    Tell(c.colliderB, c.bodyB, c.colliderA, "OnCollisionEnter",
         [&](Component& component) { component.OnCollisionEnter(forB); });
  }
}

}  // namespace engine
