#pragma once

// Object pools: reusable copies of a template node, and a manager of one pool per type.
#include "framework/pools/pool.h"
#include "framework/pools/poolable_element.h"
#include "framework/pools/pools_manager.h"
#include "framework/pools/typed_element.h"
