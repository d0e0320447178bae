#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Plinth {

// An optional text parameter where a literal nullptr means "none". A plain std::optional of a
// string takes nullptr as a C string and reads from address 0.
template <class S>
class NullableText : public std::optional<S> {
 public:
  using std::optional<S>::optional;
  NullableText(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  NullableText(const std::optional<S>& text) : std::optional<S>(text) {}  // NOLINT
};

using OptionalString = NullableText<std::string>;
using OptionalStringView = NullableText<std::string_view>;

}  // namespace Plinth
