#pragma once

// 3D physics: rigid bodies, colliders, triggers, contact callbacks and overlap queries.
#include "engine/physics3d/collider.h"
#include "engine/physics3d/collision.h"
#include "engine/physics3d/joint.h"
#include "engine/physics3d/layer_collision_matrix.h"
#include "engine/physics3d/physics_world.h"
#include "engine/physics3d/rigidbody.h"
