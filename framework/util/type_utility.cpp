/*
 * Finds a std::type_index by simple name with a linear search, first through the engine's
 * component registry and then through the list that Register fills. Register strips namespaces
 * before storing, so lookups in that list need the bare name.
 */
#include "framework/util/type_utility.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <memory>

#include "engine/scene/component_registry.h"

namespace Plinth {
namespace {

// Filled by static initialisers, so it must exist before any of them runs.
std::deque<TypeUtility::KnownType>& Registered() {
  // Created on first use and never deleted, so it also outlasts static destructors.
  static auto* types = new std::deque<TypeUtility::KnownType>();
  return *types;
}

std::string_view WithoutNamespaces(std::string_view qualified) {
  // Only the part before any template arguments decides where the namespaces end.
  std::string_view head = qualified.substr(0, qualified.find('<'));
  // For "std::map<a::B, int>" this finds the colons before "map"; searching the whole text would
  // leave "B, int>".
  size_t colon = head.rfind("::");
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
}

}  // namespace

std::optional<std::type_index> TypeUtility::GetTypeByName(std::string_view name) {
  for (const engine::ComponentType* component : engine::ComponentRegistry::All()) {
    if (component->name == name) return component->type;
  }
  for (const KnownType& known : Registered()) {
    if (known.name == name) return known.type;
  }
  return std::nullopt;
}

bool TypeUtility::Register(std::string_view qualifiedName, std::type_index type) {
  for (const KnownType& known : Registered()) {
    // A type registered twice keeps its first name and position.
    if (known.type == type) return true;
  }
  Registered().push_back({std::string(WithoutNamespaces(qualifiedName)), type});
  return true;
}

std::vector<TypeUtility::KnownType> TypeUtility::RegisteredTypes() {
  return {Registered().begin(), Registered().end()};
}

std::string TypeUtility::SimpleName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free; if it fails, the raw type name is
  // used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string_view full =
      status == 0 && demangled ? std::string_view(demangled.get()) : type.name();
  return std::string(WithoutNamespaces(full));
}

}  // namespace Plinth
