#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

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

  [[nodiscard]] T& value() & {
    assert(ok() && "Result::value() on a failure; check ok() first");
    return std::get<T>(_state);
  }
  [[nodiscard]] const T& value() const& {
    assert(ok() && "Result::value() on a failure; check ok() first");
    return std::get<T>(_state);
  }
  [[nodiscard]] T&& value() && {
    assert(ok() && "Result::value() on a failure; check ok() first");
    return std::get<T>(std::move(_state));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  [[nodiscard]] const std::string& error() const {
    assert(!ok() && "Result::error() on a success");
    return std::get<Error>(_state).message;
  }

 private:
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
