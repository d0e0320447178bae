#pragma once

// The game window, its input and the real-time loop.
#include "engine/platform/platform_input.h"
#include "engine/platform/run_loop.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
