#pragma once

// Drawing: cameras, lights, meshes, materials, renderers and the backends.
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_backend.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
