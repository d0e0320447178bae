#pragma once

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace Plinth {

// What a later duplicate of a single-instance component takes with it when it removes itself.
enum class DuplicateRemoval {
  Node,       // its whole node (services and most game components)
  Component,  // only itself; the rest of its node stays (for components sharing a node)
};

// The rule for components that exist once: the first copy to wake becomes Instance(); a later
// copy removes itself at once and leaves the first untouched. Derive T from engine::Component
// and from this, and start T::Awake with `if (!ClaimInstance()) return;`.
template <class T, DuplicateRemoval Removal, class Interface = T>
class BasicSingleInstance {
 public:
  // The first copy while it lives (seen as Interface), or nullptr when there is none.
  [[nodiscard]] static Interface* Instance() { return Held().Get(); }

  // True for the instance itself; false for a duplicate, also inside the duplicate's own
  // OnDestroy (which runs as it removes itself: guard shared state there with this).
  [[nodiscard]] bool IsInstance() const { return Held().Get() == static_cast<const T*>(this); }

 protected:
  // True when this copy is (or has just become) the instance. False when another copy already
  // is: this one has been removed (see Removal) and Awake must return without touching anything.
  [[nodiscard]] bool ClaimInstance() {
    T& self = static_cast<T&>(*this);
    T* first = Held().Get();
    if (!first || first == &self) {
      Held() = &self;
      return true;
    }
    engine::Node& node = self.GetNode();
    // A duplicate on the first copy's node (or an ancestor of it) must not take the first along.
    if (Removal == DuplicateRemoval::Component || Holds(node, first->GetNode())) {
      self.SetEnabled(false);
      self.GetWorld().DestroyImmediate(self);
    } else {
      // Deactivated first so that a holder of the node sees it off as well as gone.
      node.SetActive(false);
      self.GetWorld().DestroyImmediate(node);
    }
    return false;
  }

 private:
  static engine::Ref<T>& Held() {
    static engine::Ref<T> held;
    return held;
  }

  // True when `node` is `other` or one of its ancestors.
  static bool Holds(const engine::Node& node, const engine::Node& other) {
    for (const engine::Node* at = &other; at; at = at->Parent()) {
      if (at == &node) return true;
    }
    return false;
  }
};

// A single instance whose duplicate removes its whole node.
template <class T, class Interface = T>
using SingleInstance = BasicSingleInstance<T, DuplicateRemoval::Node, Interface>;

// A single instance whose duplicate removes only its own component.
template <class T, class Interface = T>
using SingleComponentInstance = BasicSingleInstance<T, DuplicateRemoval::Component, Interface>;

}  // namespace Plinth
