#pragma once

// The engine core: nodes, components, the frame loop, routines, events, log, random.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/result.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/core/screen_frame.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
