#pragma once

// Small stateless operations of the framework.
#include "framework/util/canvas_extensions.h"
#include "framework/util/color_extensions.h"
#include "framework/util/editor_extensions.h"
#include "framework/util/enum_extensions.h"
#include "framework/util/flag_extensions.h"
#include "framework/util/gizmos_extensions.h"
#include "framework/util/list_extensions.h"
#include "framework/util/math_extensions.h"
#include "framework/util/transform_extensions.h"
#include "framework/util/tween_extensions.h"
#include "framework/util/type_utility.h"
