#pragma once

// The game window and the real-time loop.
#include "engine/platform/run_loop.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
