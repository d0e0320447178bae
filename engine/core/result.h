#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/check.h"

namespace engine {

// Why an expected failure happened, in one line that names the thing and the cause.
struct Error {
  std::string message;
};

// The outcome of an operation that can fail for reasons outside the program
// (a missing file, bad content). The caller must look at it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : _state(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : _state(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(_state); }
  explicit operator bool() const { return ok(); }

  // The value. On a failure this is a programmer error: the check fires, and without checks
  // the error is logged and a default T stands in (never an exception).
  [[nodiscard]] T& value() & {
    if (T* held = std::get_if<T>(&_state)) return *held;
    return Fallback();
  }
  [[nodiscard]] const T& value() const& {
    if (const T* held = std::get_if<T>(&_state)) return *held;
    return Fallback();
  }
  [[nodiscard]] T&& value() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The failure's message; on a success the check fires and the text is empty.
  [[nodiscard]] const std::string& error() const {
    if (ENGINE_CHECK(!ok(), "Result::error() on a success"))
      return std::get_if<Error>(&_state)->message;
    static const std::string kNone;
    return kNone;
  }

 private:
  T& Fallback() const {
    ENGINE_CHECK(false, "Result::value() on a failure; check ok() first");
    if constexpr (std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) {
      // Fresh for every such read, so one caller's writes never reach another.
      static T fallback;
      fallback = T{};
      return fallback;
    } else {
      std::abort();  // nothing can stand in for this type
    }
  }

  std::variant<T, Error> _state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : _error(std::move(error.message)), _failed(true) {}  // NOLINT

  [[nodiscard]] bool ok() const { return !_failed; }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const std::string& error() const { return _error; }

 private:
  std::string _error;
  bool _failed = false;
};

}  // namespace engine
