#pragma once

// The app framework: boot and its settings, scenes, time and frame hooks, pointer input and
// network reachability.
#include "framework/editor_prefs_key.h"
#include "framework/frame_hooks.h"
#include "framework/initializer.h"
#include "framework/input_controller.h"
#include "framework/network_manager.h"
#include "framework/plinth_settings.h"
#include "framework/scene_load_condition.h"
#include "framework/scene_manager.h"
#include "framework/scene_name.h"
#include "framework/service_initializer.h"
#include "framework/time_manager.h"
