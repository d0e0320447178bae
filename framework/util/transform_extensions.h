#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"

namespace Plinth {

// Small operations on scene nodes; positions are world positions.
class TransformExtensions {
 public:
  // The top-most ancestor, or the node itself when it has no parent.
  static engine::Node& GetRoot(engine::Node& node);
  // The direct children, in child order.
  static std::vector<engine::Node*> GetChildren(const engine::Node& node);

  // The first T of every node below node, each node's descendants before the node itself;
  // with includingParent the starting node's own T comes first. Inactive nodes count too.
  template <class T>
  static std::vector<T*> GetComponentsInChildrenRecursively(const engine::Node& node,
                                                            bool includingParent = false) {
    std::vector<T*> found;
    if (includingParent) {
      if (T* own = node.GetComponent<T>()) found.push_back(own);
    }
    CollectBelow(node, found);
    return found;
  }

  static void SetX(engine::Node& node, float value);
  static void SetY(engine::Node& node, float value);
  static void SetZ(engine::Node& node, float value);
  static void MoveX(engine::Node& node, float delta);
  static void MoveY(engine::Node& node, float delta);
  static void MoveZ(engine::Node& node, float delta);
  // x and y from xy, z unchanged.
  static void SetXY(engine::Node& node, const engine::Vec2& xy);
  static void MoveXY(engine::Node& node, const engine::Vec2& xy);

 private:
  template <class T>
  static void CollectBelow(const engine::Node& node, std::vector<T*>& found) {
    const size_t count = node.ChildCount();
    for (size_t i = 0; i < count; ++i) {
      const engine::Node& child = *node.Child(i);
      T* component = child.GetComponent<T>();
      CollectBelow(child, found);
      if (component) found.push_back(component);
    }
  }
};

}  // namespace Plinth
