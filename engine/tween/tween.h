#pragma once

// The tween library: eases, tweens, sequences, delayed calls and the per-world system.
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tween_types.h"
#include "engine/tween/tweens.h"
