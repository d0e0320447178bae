#pragma once

#include "app/options.h"

namespace engine {
class World;
}

namespace washer {

// Runs the game without a window at a fixed frame step and reports on standard output.
int RunHeadless(const Options& options);

// Boots the game the way the window does: InitScene brings up the framework and asks for
// Game. `reached` is set once a scene after InitScene has opened (it must outlive `world`'s
// scene loads). False when InitScene cannot be opened.
bool BootGame(engine::World& world, bool& reached);

}  // namespace washer
