#pragma once

// Templates, reflection, scenes and resources.
#include "engine/scene/component_registry.h"
#include "engine/scene/enum_names.h"
#include "engine/scene/fields.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template.h"
