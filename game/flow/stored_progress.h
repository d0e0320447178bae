#pragma once

#include <cstdint>

#include "framework/data/data_container.h"

namespace game {

// The player's stored progress, or nullptr when no data service runs (a scene opened on its
// own); callers then read the defaults and store nothing.
Plinth::DataContainer* StoredProgress();

// The stored level number (1 when nothing is stored or no data service runs).
int32_t StoredLevelNumber();

// `count` changed by `change`, held to what a stored count can hold: it stops at the largest
// 32-bit value and never goes below 0.
int32_t BoundedCount(int32_t count, int64_t change);

// Stores a won level in one write: the level number one higher, the gem balance raised by
// `reward` and `nextLevelIndex` as the level to build next, so a kill at any moment keeps the
// win with its reward and its next level, or none of them. The number stops at the largest
// 32-bit value and the balance is a BoundedCount. Without a data service nothing is stored.
void StoreWin(int64_t reward, int32_t nextLevelIndex);

}  // namespace game
