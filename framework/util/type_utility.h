#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Plinth {

// Types known to the running program by their simple name (without namespace): every
// registered component type, then the framework's other registered types, each in order of
// registration.
class TypeUtility {
 public:
  struct KnownType {
    std::string name;
    std::type_index type;
  };

  // The first known type whose simple name equals name exactly, or nothing.
  [[nodiscard]] static std::optional<std::type_index> GetTypeByName(std::string_view name);

  // Makes a type that is not a component findable; the name is taken without namespaces.
  static bool Register(std::string_view qualifiedName, std::type_index type);
  // The types registered through Register, in order.
  [[nodiscard]] static std::vector<KnownType> RegisteredTypes();

  // The C++ name of a type without its namespaces ("Plinth::PlinthSettings" gives
  // "PlinthSettings").
  [[nodiscard]] static std::string SimpleName(const std::type_info& type);
  template <class T>
  [[nodiscard]] static std::string SimpleNameOf() {
    return SimpleName(typeid(T));
  }
};

}  // namespace Plinth

#define PLINTH_REGISTER_CAT_(a, b) a##b
#define PLINTH_REGISTER_CAT(a, b) PLINTH_REGISTER_CAT_(a, b)

// Put once in the type's .cpp, at global or namespace scope, for types that are not components.
#define PLINTH_REGISTER_TYPE(Type)                                                 \
  namespace {                                                                      \
  [[maybe_unused]] const bool PLINTH_REGISTER_CAT(kTypeRegistered_, __COUNTER__) = \
      ::Plinth::TypeUtility::Register(#Type, std::type_index(typeid(Type)));       \
  }
