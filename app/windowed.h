#pragma once

#include "app/options.h"

namespace washer {

// Opens the game window on a scene and runs the real-time loop until it is
// closed, or for --frames frames when a screenshot is asked for.
int RunWindowed(const Options& options);

}  // namespace washer
