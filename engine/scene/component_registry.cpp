#include "engine/scene/component_registry.h"

#include <cstdio>
#include <deque>
#include <unordered_map>

namespace engine {
namespace {

// Filled by static initialisers, so it must exist before any of them runs.
std::deque<ComponentType>& Types() {
  static auto* types = new std::deque<ComponentType>();
  return *types;
}

// Copying a node looks types up per component; keep that a hash lookup.
std::unordered_map<std::type_index, const ComponentType*>& ByType() {
  static auto* byType = new std::unordered_map<std::type_index, const ComponentType*>();
  return *byType;
}

std::string_view SimpleName(std::string_view qualified) {
  size_t colon = qualified.rfind("::");
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
}

}  // namespace

bool ComponentRegistry::Add(std::string_view qualifiedName, std::type_index type,
                            std::function<std::unique_ptr<Component>()> create) {
  std::string_view name = SimpleName(qualifiedName);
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

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> all;
  for (const ComponentType& type : Types()) all.push_back(&type);
  return all;
}

}  // namespace engine
