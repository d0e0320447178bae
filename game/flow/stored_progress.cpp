/*
 * Gives access to the saved progress with defaults for when no data service runs, and books a win
 * as one read, change and write of the whole record.
 */
#include "game/flow/stored_progress.h"

#include <algorithm>
#include <limits>

#include "framework/data/data_manager.h"

namespace game {

Plinth::DataContainer* StoredProgress() {
  Plinth::IDataManager* manager = Plinth::DataManager::Instance();
  return manager ? &manager->DataContainer() : nullptr;
}

int32_t StoredLevelNumber() {
  Plinth::DataContainer* progress = StoredProgress();
  return progress ? progress->LevelNumber() : 1;
}

int32_t BoundedCount(int32_t count, int64_t change) {
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  // Held first to what two 32-bit counts can differ by, so adding the count cannot overflow.
  const int64_t bounded = std::clamp<int64_t>(change, -2 * kLargest - 2, 2 * kLargest + 2);
  // A count of 2147483000 changed by 1000 stops at 2147483647; 5 changed by -8 gives 0.
  return static_cast<int32_t>(std::clamp<int64_t>(count + bounded, 0, kLargest));
}

void StoreWin(int64_t reward, int32_t nextLevelIndex) {
  Plinth::DataContainer* progress = StoredProgress();
  if (!progress) return;
  // Starts from the full stored record, so fields not changed below are written back as they were
  // read.
  Plinth::DataContainer::Progress won = progress->ReadProgress();
  if (won.levelNumber < std::numeric_limits<int32_t>::max()) ++won.levelNumber;
  won.gemsCount = BoundedCount(won.gemsCount, reward);
  won.prefabIndex = nextLevelIndex;
  progress->SetProgress(won);
}

}  // namespace game
