#pragma once

#include "app/options.h"

namespace washer {

// Opens the game window on a scene and runs the real-time loop until it is
// closed, or for --frames frames when a screenshot is asked for. Status 1 when
// the window or the scene cannot be opened, or the game never reached its
// first scene (Game did not load), as --headless.
int RunWindowed(const Options& options);

}  // namespace washer
