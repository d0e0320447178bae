#pragma once

#include "app/options.h"

namespace washer {

// Runs the game without a window at a fixed frame step and reports on standard output.
int RunHeadless(const Options& options);

}  // namespace washer
