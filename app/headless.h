#pragma once

#include <cstddef>

#include "app/options.h"

namespace engine {
class Node;
class World;
}  // namespace engine

namespace washer {

// Runs the game without a window at a fixed frame step and reports on standard output.
int RunHeadless(const Options& options);

// Boots the game the way the window does: InitScene brings up the framework and asks for
// Game. `reached` is set once a scene after InitScene has opened (it must outlive `world`'s
// scene loads). False when InitScene cannot be opened.
bool BootGame(engine::World& world, bool& reached);

// The node and everything under it.
size_t CountNodes(const engine::Node& node);

}  // namespace washer
