#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {

class Component;
class Node;

// A method of a component type that content can bind an event to by name
// ("GameController.StartLevel"). Registered once per type and method (see
// ENGINE_REGISTER_ACTION); lives for the whole program.
struct ComponentAction {
  std::string name;  // "<component type>.<method>"
  std::type_index type;
  Component* (*pick)(const Node& node);  // the first component of the type on a node
  std::function<void(Component&)> invoke;
};

// One bound call: an action on one component.
struct EventBinding {
  Ref<Component> target;
  const ComponentAction* action = nullptr;
};

// An event without arguments that scene data can bind to actions of other
// components ("onClick": [{"target": "Game", "action": "GameController.StartLevel"}]),
// and code can subscribe to like any Event. The bindings are stored fields:
// they are read from content, copied by Instantiate (pointing into the copy)
// and checked at load. Code subscribers are not copied.
class SceneEvent : public Event<> {
 public:
  // Runs the bound actions in their listed order (skipping targets that are gone
  // or being destroyed), then the code subscribers.
  void Fire() const;
  void operator()() const { Fire(); }

  // Adds a bound action on target after the others.
  void Bind(Component& target, const ComponentAction& action);
  [[nodiscard]] const std::vector<EventBinding>& Bindings() const { return _bindings; }
  // Replaces every bound action (loaders and copies).
  void SetBindings(std::vector<EventBinding> bindings) { _bindings = std::move(bindings); }
  [[nodiscard]] std::vector<EventBinding>& MutableBindings() { return _bindings; }
  void ClearBindings() { _bindings.clear(); }

 private:
  std::vector<EventBinding> _bindings;
};

}  // namespace engine
