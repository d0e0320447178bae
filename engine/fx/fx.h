#pragma once

// Effects: particles, cloth and procedural animation.
#include "engine/fx/animator.h"
#include "engine/fx/cloth.h"
#include "engine/fx/particle_system.h"
