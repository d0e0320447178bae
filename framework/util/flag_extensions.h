#pragma once

#include <concepts>
#include <cstdint>

namespace Plinth {

class FlagExtensions {
 public:
  // Every bit set in valToCheck is also set in val (computed in the arguments' width);
  // a valToCheck of 0 is always contained.
  template <std::integral T>
  [[nodiscard]] static constexpr bool HasFlag(T val, T valToCheck) {
    return static_cast<T>(val & valToCheck) == valToCheck;
  }
};

}  // namespace Plinth
