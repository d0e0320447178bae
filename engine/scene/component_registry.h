#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene_event.h"

namespace engine {

// What the loaders know of a component type: its name in content files and
// how to make a fresh one.
struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
};

// Component types by name. Each type registers itself from its own .cpp with
// ENGINE_REGISTER_COMPONENT, so adding a type needs no edit anywhere else.
class ComponentRegistry {
 public:
  template <class T>
  static bool Add(std::string_view qualifiedName) {
    return Add(qualifiedName, std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
  }
  // The name is taken without namespaces ("game::Saw" registers "Saw").
  static bool Add(std::string_view qualifiedName, std::type_index type,
                  std::function<std::unique_ptr<Component>()> create);

  [[nodiscard]] static const ComponentType* Find(std::string_view name);
  [[nodiscard]] static const ComponentType* Find(std::type_index type);
  [[nodiscard]] static const ComponentType* Find(const Component& component) {
    return Find(std::type_index(typeid(component)));
  }
  // Every registered type, in order of registration.
  [[nodiscard]] static std::vector<const ComponentType*> All();

  // Registers a method without arguments as the action "<type>.<method>" that
  // content binds SceneEvents to; the type name is taken without namespaces.
  template <class T>
  static bool AddAction(std::string_view qualifiedTypeName, std::string_view method,
                        void (T::*call)()) {
    return AddAction(
        qualifiedTypeName, method, std::type_index(typeid(T)),
        [](const Node& node) -> Component* { return node.GetComponent<T>(); },
        [call](Component& target) { (static_cast<T&>(target).*call)(); });
  }
  static bool AddAction(std::string_view qualifiedTypeName, std::string_view method,
                        std::type_index type, Component* (*pick)(const Node&),
                        std::function<void(Component&)> invoke);
  // The action named "<type>.<method>", or nullptr.
  [[nodiscard]] static const ComponentAction* FindAction(std::string_view name);
};

}  // namespace engine

#define ENGINE_REGISTER_CAT_(a, b) a##b
#define ENGINE_REGISTER_CAT(a, b) ENGINE_REGISTER_CAT_(a, b)

// Put once in the component's .cpp, at global or namespace scope.
#define ENGINE_REGISTER_COMPONENT(Type)                                        \
  namespace {                                                                  \
  [[maybe_unused]] const bool ENGINE_REGISTER_CAT(kRegistered_, __COUNTER__) = \
      ::engine::ComponentRegistry::Add<Type>(#Type);                           \
  }

// Put once per action in the component's .cpp, at global or namespace scope:
// ENGINE_REGISTER_ACTION(game::GameController, StartLevel) registers
// "GameController.StartLevel".
#define ENGINE_REGISTER_ACTION(Type, Method)                                       \
  namespace {                                                                      \
  [[maybe_unused]] const bool ENGINE_REGISTER_CAT(kAction_, __COUNTER__) =         \
      ::engine::ComponentRegistry::AddAction<Type>(#Type, #Method, &Type::Method); \
  }
