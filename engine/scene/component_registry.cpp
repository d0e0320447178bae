/*
 * Keeps the process-wide tables of component types and bindable actions that loaders search by
 * name. Registration macros fill them during static initialisation through Add and AddAction, and
 * the Find methods read them afterwards. Entries live in deques that only grow at the end, so the
 * pointers handed out, and those kept in the type index, stay valid.
 */
#include "engine/scene/component_registry.h"

#include <cstdio>
#include <deque>
#include <unordered_map>

namespace engine {
namespace {

// Filled by static initialisers, so it must exist before any of them runs.
std::deque<ComponentType>& Types() {
  // Built on first use and never deleted, so it is there for a registration from any source file
  // and still there while static objects are destroyed.
  static auto* types = new std::deque<ComponentType>();
  return *types;
}

// Copying a node looks types up per component; keep that a hash lookup.
std::unordered_map<std::type_index, const ComponentType*>& ByType() {
  static auto* byType = new std::unordered_map<std::type_index, const ComponentType*>();
  return *byType;
}

// "game::Saw" gives "Saw"; a name without "::" is returned whole.
std::string_view SimpleName(std::string_view qualified) {
  size_t colon = qualified.rfind("::");
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
}

// Actions stay where they are: bindings hold their addresses.
std::deque<ComponentAction>& Actions() {
  static auto* actions = new std::deque<ComponentAction>();
  return *actions;
}

}  // namespace

bool ComponentRegistry::Add(std::string_view qualifiedName, std::type_index type,
                            std::function<std::unique_ptr<Component>()> create) {
  std::string_view name = SimpleName(qualifiedName);
  // Tested before the name, so registering the same type again succeeds without a second entry
  // instead of being reported as a name clash.
  if (ByType().contains(type)) return true;
  for (const ComponentType& existing : Types()) {
    if (existing.name == name) {
      // Runs before main and before any log sink exists, so straight to stderr.
      std::fprintf(stderr, "error: two component types are named \"%.*s\"\n",
                   static_cast<int>(name.size()), name.data());
      return false;
    }
  }
  Types().push_back({std::string(name), type, std::move(create)});
  // The address of a deque element survives later push_backs, so the index can point straight at
  // it.
  ByType()[type] = &Types().back();
  return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  for (const ComponentType& type : Types()) {
    if (type.name == name) return &type;
  }
  return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
  auto found = ByType().find(type);
  return found == ByType().end() ? nullptr : found->second;
}

bool ComponentRegistry::AddAction(std::string_view qualifiedTypeName, std::string_view method,
                                  std::type_index type, Component* (*pick)(const Node&),
                                  std::function<void(Component&)> invoke) {
  std::string name = std::string(SimpleName(qualifiedTypeName)) + "." + std::string(method);
  // Looked up before the push, as name is moved from there. The first registration stays in force
  // when a second one fails.
  if (FindAction(name)) {
    std::fprintf(stderr, "error: the action \"%s\" is registered twice\n", name.c_str());
    return false;
  }
  Actions().push_back({std::move(name), type, pick, std::move(invoke)});
  return true;
}

const ComponentAction* ComponentRegistry::FindAction(std::string_view name) {
  for (const ComponentAction& action : Actions()) {
    if (action.name == name) return &action;
  }
  return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> all;
  for (const ComponentType& type : Types()) all.push_back(&type);
  return all;
}

}  // namespace engine
