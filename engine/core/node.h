#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {

class World;

// A node of the scene graph: name, activation, layer and tag, a local
// transform under its parent, ordered children and ordered components.
// Nodes belong to a world (made by World::CreateNode) or stand alone, as the
// parsed form of a template; a stand-alone node runs no component callbacks.
class Node final : public Object {
 public:
  static constexpr int kLayerCount = 32;

  explicit Node(std::string name = "Node");
  ~Node() override;

  [[nodiscard]] const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // The owning world, or nullptr for a stand-alone node.
  [[nodiscard]] World* GetWorld() const { return _world; }
  // Attached under the world's roots (a stand-alone node never is).
  [[nodiscard]] bool InWorld() const { return _inWorld; }

  // Activation: the node's own flag, and whether it and all its ancestors are active.
  [[nodiscard]] bool ActiveSelf() const { return _activeSelf; }
  [[nodiscard]] bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  [[nodiscard]] int Layer() const { return _layer; }
  void SetLayer(int layer);
  [[nodiscard]] const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return _tag == tag; }

  // Kept when a scene is loaded (only meaningful on root nodes).
  [[nodiscard]] bool SurvivesSceneLoad() const { return _survivesSceneLoad; }
  void SetSurvivesSceneLoad(bool survives);

  [[nodiscard]] bool IsBeingDestroyed() const { return _destroying; }

  // Hierarchy.
  [[nodiscard]] Node* Parent() const { return _parent; }
  [[nodiscard]] size_t ChildCount() const { return _children.size(); }
  [[nodiscard]] Node* Child(size_t index) const { return _children.at(index).get(); }
  // A snapshot of the direct children, in order.
  [[nodiscard]] std::vector<Node*> Children() const;
  [[nodiscard]] int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // Moves this node under a parent of the same world (nullptr: to the roots).
  // With keepWorldPose the world position, rotation and scale stay as they were.
  void SetParent(Node* parent, bool keepWorldPose = true);
  // The child by name path ("Body/Door"); "" or "." is this node.
  [[nodiscard]] Node* Find(std::string_view path) const;
  [[nodiscard]] bool IsDescendantOf(const Node& ancestor) const;
  [[nodiscard]] Node& Root();
  // Takes a stand-alone node (tree) as the last child; runs its callbacks if it becomes active.
  Node& AddChild(std::unique_ptr<Node> child);
  // Hands a child of a stand-alone node back as a stand-alone tree.
  std::unique_ptr<Node> TakeChild(size_t index);

  // Local transform.
  [[nodiscard]] const Vec3& LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const Vec3& position) {
    _localPosition = position;
    TransformChanged();
  }
  [[nodiscard]] const Quat& LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const Quat& rotation) {
    _localRotation = glm::normalize(rotation);
    TransformChanged();
  }
  [[nodiscard]] const Vec3& LocalScale() const { return _localScale; }
  void SetLocalScale(const Vec3& scale) {
    _localScale = scale;
    TransformChanged();
  }
  [[nodiscard]] Vec3 LocalEulerAngles() const { return EulerFromQuat(_localRotation); }
  void SetLocalEulerAngles(const Vec3& degrees) {
    _localRotation = QuatFromEuler(degrees);
    TransformChanged();
  }

  // World transform.
  [[nodiscard]] Vec3 Position() const;
  void SetPosition(const Vec3& position);
  [[nodiscard]] Quat Rotation() const;
  void SetRotation(const Quat& rotation);
  [[nodiscard]] Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  // Product of the scales up the chain (exact without rotated non-uniform scales).
  [[nodiscard]] Vec3 LossyScale() const;
  // Kept from the last call until this node's or an ancestor's transform or parent changes.
  [[nodiscard]] Mat4 LocalToWorld() const { return WorldMatrix(); }
  [[nodiscard]] Mat4 WorldToLocal() const { return InverseWorldMatrix(); }
  [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
  [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  [[nodiscard]] Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  [[nodiscard]] Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  [[nodiscard]] Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }

  // Components. Adding to an active node in a world runs Awake (and OnEnable) at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    AttachComponent(std::move(component));
    return added;
  }
  // Takes an already made component (used by loaders that create components by type name).
  Component& AttachComponent(std::unique_ptr<Component> component);

  [[nodiscard]] size_t ComponentCount() const { return _components.size(); }
  [[nodiscard]] Component* ComponentAt(size_t index) const { return _components.at(index).get(); }

  // The first component of type T (or implementing interface T) on this node.
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& component : _components) {
      if (component->_destroying) continue;
      if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : _components) {
      if (component->_destroying) continue;
      if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
  }
  // This node first, then descendants depth-first in child order; inactive
  // nodes (and what is below them) are skipped unless includeInactive.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveForSearch()) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (const auto& child : _children) {
      if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren<T>(found, includeInactive);
    return found;
  }
  // This node first, then its ancestors up to the root.
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const Node* node = this; node; node = node->_parent) {
      if (T* found = node->GetComponent<T>()) return found;
    }
    return nullptr;
  }

 private:
  friend class World;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !ActiveForSearch()) return;
    for (const auto& component : _components) {
      if (component->_destroying) continue;
      if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    for (const auto& child : _children) child->CollectInChildren<T>(found, includeInactive);
  }

  // A stand-alone node has no hierarchy state; its own flags decide.
  bool ActiveForSearch() const { return _inWorld ? _activeInHierarchy : _activeSelf; }
  // Recomputes activeInHierarchy below a change and runs the callbacks.
  void PropagateActivation();
  // Sets `active` on this node and on the descendants active themselves: the nodes that flipped.
  std::vector<Ref<Node>> FlipActiveInHierarchy(bool active);
  // Weak handles to the components: the callbacks run over them may destroy any of them.
  [[nodiscard]] std::vector<Ref<Component>> ComponentRefs() const;
  void CollectSubtree(std::vector<Ref<Node>>& out);
  void SetWorldRecursive(World* world, bool inWorld);
  std::unique_ptr<Node> DetachFromParent();
  Mat4 LocalMatrix() const;
  const Mat4& WorldMatrix() const;
  const Mat4& InverseWorldMatrix() const;
  // Forgets the kept world matrices of this node and everything below it. A node whose
  // matrix is not kept has no kept matrix below it either, so the walk stops there.
  void TransformChanged() {
    if (_worldStale) return;
    _worldStale = true;
    _inverseStale = true;
    for (auto& child : _children) child->TransformChanged();
  }

  std::string _name;
  std::string _tag = "Untagged";
  World* _world = nullptr;
  Node* _parent = nullptr;
  std::vector<std::unique_ptr<Node>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  Vec3 _localPosition{0.0f};
  Quat _localRotation = kIdentity;
  Vec3 _localScale{1.0f};
  // The world matrix and its inverse as last computed (scene reads are on the frame's thread).
  mutable Mat4 _localToWorld{1.0f};
  mutable Mat4 _worldToLocal{1.0f};
  mutable bool _worldStale = true;
  mutable bool _inverseStale = true;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _inWorld = false;
  bool _survivesSceneLoad = false;
  bool _destroying = false;
  bool _destroyQueued = false;
};

template <class T>
T* Component::GetComponent() const {
  return _node->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return _node->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _node->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return _node->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return _node->GetComponentInParent<T>();
}

}  // namespace engine
