#pragma once

// Audio: clips made in code, sources on nodes, and the per-world audio system
// with its device (SDL2_mixer) and headless outputs.
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
