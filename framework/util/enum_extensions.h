#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/scene/enum_names.h"

namespace Plinth {

class EnumExtensions {
 public:
  // The number of named members of E (two names for one value count twice).
  template <engine::HasEnumNames E>
  [[nodiscard]] static size_t GetEnumElementsCount() {
    return engine::EnumMembersOf<E>().size();
  }
  template <engine::HasEnumNames E>
  [[nodiscard]] static size_t GetEnumElementsCount(E /*enumValue*/) {
    return GetEnumElementsCount<E>();
  }
};

class ConvertExtensions {
 public:
  [[nodiscard]] static int ToInt(bool val) { return val ? 1 : 0; }
  [[nodiscard]] static bool ToBool(int val) { return val != 0; }
  // The member with exactly this name (case-sensitive); nothing for any other text.
  template <engine::HasEnumNames E>
  [[nodiscard]] static std::optional<E> StringToEnum(std::string_view value) {
    return engine::EnumFromName<E>(value);
  }
};

}  // namespace Plinth
