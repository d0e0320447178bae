#pragma once

// Pointer and keys: the per-world input system and its feeds (SDL events, or a script).
#include "engine/input/input_feed.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/input/sdl_input_feed.h"
