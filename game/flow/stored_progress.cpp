/*
 * Both functions ask for the data manager on each call and keep no pointer, so its coming or going
 * is noticed.
 */
#include "game/flow/stored_progress.h"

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

}  // namespace game
