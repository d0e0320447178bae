#pragma once

#include <string_view>

namespace engine {

// A programmer error caught by ENGINE_CHECK: what was expected, why, and where.
struct CheckFailure {
  std::string_view condition;
  std::string_view message;
  std::string_view file;
  int line = 0;
};

// Called for every failed check when checks are on; the default prints the failure and aborts.
using CheckHandler = void (*)(const CheckFailure& failure);

// Installs a handler (nullptr: the default) and returns the one it replaces; for tests that
// look at a release fallback with checks on.
CheckHandler SetCheckHandler(CheckHandler handler);

// True when failed checks reach the handler (builds with WASHER_CHECKS, which the test and
// sanitizer builds use); otherwise they are logged and the fallback beside the check runs.
[[nodiscard]] bool ChecksEnabled();

namespace detail {
// Logs the failure as an error, hands it to the handler when checks are on; returns false.
bool CheckFailed(std::string_view condition, std::string_view message, std::string_view file,
                 int line);
}  // namespace detail

}  // namespace engine

// Checks a programmer's promise; evaluates to the condition, so the fallback for builds without
// checks sits beside it: `if (!ENGINE_CHECK(!_stepping, "Step inside a frame")) return;`.
// The condition is evaluated once in every build.
#define ENGINE_CHECK(condition, message) \
  (static_cast<bool>(condition) ||       \
   ::engine::detail::CheckFailed(#condition, message, __FILE__, __LINE__))
