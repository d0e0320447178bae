/*
 * Keeps a tree of nodes in which a parent owns its children, while the _parent links back are
 * plain pointers. Structural changes move that ownership between child lists or the world's root
 * list, then mark cached matrices stale and, for nodes of a world, bring the activation flags up
 * to date. World matrices are computed on demand and kept until TransformChanged drops them.
 * Activation is settled in two steps, first the flags of the whole affected subtree and then the
 * component callbacks, which may themselves change or destroy nodes.
 */
#include "engine/core/node.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
  // Components go before children, and both before this node's id.
  _components.clear();
  _children.clear();
}

void Node::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  PropagateActivation();
}

void Node::SetLayer(int layer) {
  ENGINE_CHECK(layer >= 0 && layer < kLayerCount, "layers are 0..31");  // clamped without checks
  _layer = std::clamp(layer, 0, kLayerCount - 1);
}

void Node::SetSurvivesSceneLoad(bool survives) {
  // Only root nodes are kept by a scene load, so a child is first lifted to the roots.
  if (survives && _parent && _inWorld) SetParent(nullptr, true);
  _survivesSceneLoad = survives;
}

std::vector<Node*> Node::Children() const {
  std::vector<Node*> children;
  children.reserve(_children.size());
  for (const auto& child : _children) children.push_back(child.get());
  return children;
}

int Node::SiblingIndex() const {
  // A stand-alone root has no sibling list. Its own _children stands in, which cannot contain the
  // node itself, so the search falls through to 0.
  const auto& siblings =
      _parent ? _parent->_children : (_world && _inWorld ? _world->_roots : _children);
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void Node::SetSiblingIndex(int index) {
  auto* siblings = _parent ? &_parent->_children : (_world && _inWorld ? &_world->_roots : nullptr);
  if (!siblings) return;
  auto found = std::find_if(siblings->begin(), siblings->end(),
                            [this](const auto& sibling) { return sibling.get() == this; });
  if (found == siblings->end()) return;
  std::unique_ptr<Node> self = std::move(*found);
  siblings->erase(found);
  // Clamped after the removal, so the index counts the other siblings: moving A in A, B, C to 5
  // gives min(5, 2) = 2 and the order B, C, A. A negative index means first.
  size_t at = std::min(static_cast<size_t>(std::max(index, 0)), siblings->size());
  siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

// Strict: a node is not its own descendant, which is why SetParent tests that case separately.
bool Node::IsDescendantOf(const Node& ancestor) const {
  for (const Node* node = _parent; node; node = node->_parent) {
    if (node == &ancestor) return true;
  }
  return false;
}

Node& Node::Root() {
  Node* node = this;
  while (node->_parent) node = node->_parent;
  return *node;
}

Node* Node::Find(std::string_view path) const {
  const Node* node = this;
  while (!path.empty() && node) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts and "." stay on the current node, so "Body//Door" finds the same node as
    // "Body/Door".
    if (part.empty() || part == ".") continue;
    const Node* next = nullptr;
    for (const auto& child : node->_children) {
      // The first live match is final: if two children are named "Body", only the first is
      // searched for "Door".
      if (child->_name == part && !child->_destroying) {
        next = child.get();
        break;
      }
    }
    node = next;
  }
  return const_cast<Node*>(node);
}

void Node::SetParent(Node* parent, bool keepWorldPose) {
  if (parent == _parent) return;
  if (!ENGINE_CHECK(_inWorld,
                    "SetParent moves nodes of a world; build stand-alone trees with AddChild"))
    return;
  if (parent && (parent == this || parent->IsDescendantOf(*this))) {
    Log::Error(fmt::format("SetParent: \"{}\" cannot go under its own descendant \"{}\"", _name,
                           parent->_name));
    return;
  }
  if (_destroying || (parent && parent->_destroying)) {
    // A dying subtree is torn down from a list made when it began; it takes no one in or out.
    Log::Error(
        fmt::format("SetParent: \"{}\" cannot move while it or its new parent is being "
                    "destroyed",
                    _name));
    return;
  }
  if (!ENGINE_CHECK(!parent || parent->_world == _world, "parent belongs to another world")) return;
  // The world pose must be read before detaching, while the old parent chain still defines it.
  Vec3 position = Position();
  Quat rotation = Rotation();
  Vec3 scale = LossyScale();

  std::unique_ptr<Node> self = DetachFromParent();
  if (parent) {
    _parent = parent;
    parent->_children.push_back(std::move(self));
  } else {
    _parent = nullptr;
    _world->_roots.push_back(std::move(self));
  }
  TransformChanged();
  if (keepWorldPose) {
    SetPosition(position);
    SetRotation(rotation);
    Vec3 parentScale = _parent ? _parent->LossyScale() : Vec3(1.0f);
    for (int axis = 0; axis < 3; ++axis) {
      // The local scale is what the new parent's scale leaves to make up: a world scale of 2 under
      // a parent scale of 4 gives 0.5. An axis the parent scales to 0 cannot be divided out, so it
      // takes the world value as it is.
      _localScale[axis] = parentScale[axis] != 0.0f ? scale[axis] / parentScale[axis] : scale[axis];
    }
    TransformChanged();
  }
  // Comes last, so the callbacks see the node at its final place and pose.
  PropagateActivation();
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
  // No stand-in for a missing or already placed child.
  ENGINE_CHECK(child && !child->_parent, "AddChild takes a stand-alone root node");
  // A node in a world leaves the whole adoption to the world; the steps below only link
  // stand-alone trees and run no callbacks.
  if (_world && _inWorld) return _world->Adopt(std::move(child), this);
  Node& added = *child;
  added._parent = this;
  added.TransformChanged();
  added.SetWorldRecursive(_world, false);
  _children.push_back(std::move(child));
  return added;
}

std::unique_ptr<Node> Node::TakeChild(size_t index) {
  if (!ENGINE_CHECK(!_inWorld,
                    "TakeChild is for stand-alone trees; nodes of a world move with SetParent") ||
      !ENGINE_CHECK(index < _children.size(), "TakeChild index out of range"))
    return nullptr;
  std::unique_ptr<Node> child = std::move(_children[index]);
  _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
  child->_parent = nullptr;
  child->TransformChanged();
  return child;
}

// Hands ownership to the caller, who must store the result or the node is destroyed. It is null
// for a stand-alone root, which is in no list. _world and the activation flags are left as they
// were.
std::unique_ptr<Node> Node::DetachFromParent() {
  std::vector<std::unique_ptr<Node>>* siblings = nullptr;
  if (_parent) {
    siblings = &_parent->_children;
  } else if (_world && _inWorld) {
    siblings = &_world->_roots;
  }
  std::unique_ptr<Node> self;
  if (siblings) {
    auto found = std::find_if(siblings->begin(), siblings->end(),
                              [this](const auto& sibling) { return sibling.get() == this; });
    if (found != siblings->end()) {
      self = std::move(*found);
      siblings->erase(found);
    }
  }
  _parent = nullptr;
  TransformChanged();
  return self;
}

void Node::SetWorldRecursive(World* world, bool inWorld) {
  _world = world;
  _inWorld = inWorld;
  // Only switches the flag off; turning it on is left to PropagateActivation, which also runs the
  // callbacks.
  if (!inWorld) _activeInHierarchy = false;
  for (auto& child : _children) child->SetWorldRecursive(world, inWorld);
}

// Lists a node before its descendants, in child order.
void Node::CollectSubtree(std::vector<Ref<Node>>& out) {
  out.emplace_back(this);
  for (auto& child : _children) child->CollectSubtree(out);
}

void Node::PropagateActivation() {
  if (!_inWorld || _destroying) return;
  bool parentActive = _parent ? _parent->_activeInHierarchy : true;
  bool active = parentActive && _activeSelf;
  if (active == _activeInHierarchy) return;
  // The callbacks run once every flag is set; a node a callback flipped back is left alone.
  for (const Ref<Node>& ref : FlipActiveInHierarchy(active)) {
    Node* node = ref.Get();
    // If a callback for an earlier node switched this one back, its flag no longer equals
    // `active`, and that nested change has already dealt with its components.
    if (!node || node->_destroying || node->_activeInHierarchy != active) continue;
    std::vector<Ref<Component>> components = node->ComponentRefs();
    if (!active) {
      for (const Ref<Component>& component : components) {
        // Routines are stopped in a pass of their own, before the first Refresh on this node.
        if (Component* c = component.Get(); c && c->_routineCount > 0) _world->StopRoutines(*c);
      }
    }
    for (const Ref<Component>& component : components) {
      if (Component* c = component.Get()) c->Refresh();
    }
  }
}

std::vector<Ref<Node>> Node::FlipActiveInHierarchy(bool active) {
  std::vector<Ref<Node>> changed;
  std::vector<Node*> pending{this};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    node->_activeInHierarchy = active;
    changed.emplace_back(node);
    // Pushed in reverse so the first child is popped first: a node with children A (child A1) and
    // B yields node, A, A1, B. A child inactive by itself is skipped with its subtree, as its
    // state does not depend on its ancestors.
    for (auto it = node->_children.rbegin(); it != node->_children.rend(); ++it) {
      if ((*it)->_activeSelf && !(*it)->_destroying) pending.push_back(it->get());
    }
  }
  return changed;
}

std::vector<Ref<Component>> Node::ComponentRefs() const {
  std::vector<Ref<Component>> components;
  components.reserve(_components.size());
  for (const auto& component : _components) components.emplace_back(component.get());
  return components;
}

Component& Node::AttachComponent(std::unique_ptr<Component> component) {
  // No stand-in for a missing or already attached component.
  ENGINE_CHECK(component && !component->_node, "component already belongs to a node");
  Component& added = *component;
  added._node = this;
  _components.push_back(std::move(component));
  // The component is linked and listed by now, so its callbacks can reach the node and find it
  // through GetComponent.
  if (_inWorld) added.Refresh();
  return added;
}

// Scales first, then rotates, then moves: with scale 2 and position (5, 0, 0), the point (1, 0, 0)
// lands on (7, 0, 0).
Mat4 Node::LocalMatrix() const {
  Mat4 matrix = glm::translate(Mat4(1.0f), _localPosition);
  matrix *= glm::mat4_cast(_localRotation);
  return glm::scale(matrix, _localScale);
}

const Mat4& Node::WorldMatrix() const {
  if (_worldStale) {
    // The recursion also refreshes the ancestors, so a fresh matrix never sits below a stale one.
    // TransformChanged relies on this when it stops at a stale node.
    _localToWorld = _parent ? _parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
    _worldStale = false;
  }
  return _localToWorld;
}

const Mat4& Node::InverseWorldMatrix() const {
  if (_inverseStale) {
    // Going through WorldMatrix() means the inverse is fresh only while the matrix is, so
    // TransformChanged can test _worldStale alone.
    _worldToLocal = glm::inverse(WorldMatrix());
    _inverseStale = false;
  }
  return _worldToLocal;
}

Vec3 Node::TransformPoint(const Vec3& local) const {
  return Vec3(WorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Node::InverseTransformPoint(const Vec3& world) const {
  return Vec3(InverseWorldMatrix() * Vec4(world, 1.0f));
}

Vec3 Node::Position() const {
  return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Node::SetPosition(const Vec3& position) {
  _localPosition = _parent ? _parent->InverseTransformPoint(position) : position;
  TransformChanged();
}

Quat Node::Rotation() const {
  return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Node::SetRotation(const Quat& rotation) {
  // Solves parent * local = world for local: under a parent turned 30 degrees about z, a world
  // turn of 90 is stored as 60.
  _localRotation =
      glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
  TransformChanged();
}

Vec3 Node::LossyScale() const {
  // Multiplied axis by axis, ignoring rotations: (2, 1, 1) under (3, 1, 1) gives (6, 1, 1).
  return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

}  // namespace engine
