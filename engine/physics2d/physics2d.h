#pragma once

// 2D physics: bodies, colliders and collision-begin callbacks in the x-y plane.
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"
