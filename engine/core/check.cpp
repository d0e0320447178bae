/*
 * Logs each failed check and, in builds with checks on, passes it to one replaceable handler. If
 * that handler returns, CheckFailed still yields false, so the caller's fallback runs as it does
 * with checks off.
 */
#include "engine/core/check.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {

void PrintAndAbort(const CheckFailure& failure) {
  fmt::print(stderr, "check failed: {} ({}) at {}:{}\n", failure.message, failure.condition,
             failure.file, failure.line);
  std::fflush(stderr);
  std::abort();
}

CheckHandler& Handler() {
  // Set up by first use, so a check can fail before main and still find a handler.
  static CheckHandler handler = &PrintAndAbort;
  return handler;
}

}  // namespace

CheckHandler SetCheckHandler(CheckHandler handler) {
  CheckHandler previous = Handler();
  Handler() = handler ? handler : &PrintAndAbort;
  return previous;
}

bool ChecksEnabled() {
#ifdef WASHER_CHECKS
  return true;
#else
  return false;
#endif
}

namespace detail {

bool CheckFailed(std::string_view condition, std::string_view message, std::string_view file,
                 int line) {
  Log::Error(fmt::format("Check failed: {} ({}:{})", message, file, line));
  if (ChecksEnabled()) Handler()(CheckFailure{condition, message, file, line});
  return false;
}

}  // namespace detail
}  // namespace engine
