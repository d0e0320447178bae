#pragma once

#include <exception>
#include <string_view>

#include "engine/core/component.h"

namespace engine::detail {

void ReportCallbackFailure(const Component& component, std::string_view callback,
                           std::string_view what);

// Runs one component callback; an exception is logged, not let loose in the frame loop.
template <class F>
void Invoke(Component& component, std::string_view callback, F&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    ReportCallbackFailure(component, callback, error.what());
  } catch (...) {
    ReportCallbackFailure(component, callback, "unknown exception");
  }
}

}  // namespace engine::detail
