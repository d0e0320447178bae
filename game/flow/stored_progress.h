#pragma once

#include "framework/data/data_container.h"

namespace game {

// The player's stored progress, or nullptr when no data service runs (a scene opened on its
// own); callers then read the defaults and store nothing.
Plinth::DataContainer* StoredProgress();

// The stored level number (1 when nothing is stored or no data service runs).
int32_t StoredLevelNumber();

}  // namespace game
