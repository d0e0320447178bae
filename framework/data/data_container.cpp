/*
 * Maps each typed value to one key of the plain store, fetched anew from the data manager on every
 * call. Getters pass the default along with the read and never write it back, so a missing key
 * stays missing until its setter runs. Values go through as given, without a range check.
 */
#include "framework/data/data_container.h"

#include "framework/data/data_manager.h"

namespace Plinth {

float DataContainer::MasterVolume() const {
  return _dataManager.DefaultPrefsManager().GetFloat(PrefsKey::MasterVolume, 1.0f);
}
void DataContainer::SetMasterVolume(float value) {
  _dataManager.DefaultPrefsManager().SetFloat(PrefsKey::MasterVolume, value);
}

float DataContainer::MusicVolume() const {
  return _dataManager.DefaultPrefsManager().GetFloat(PrefsKey::MusicVolume, 1.0f);
}
void DataContainer::SetMusicVolume(float value) {
  _dataManager.DefaultPrefsManager().SetFloat(PrefsKey::MusicVolume, value);
}

int32_t DataContainer::LevelNumber() const {
  return _dataManager.DefaultPrefsManager().GetInt(PrefsKey::LevelNumber, 1);
}
void DataContainer::SetLevelNumber(int32_t value) {
  _dataManager.DefaultPrefsManager().SetInt(PrefsKey::LevelNumber, value);
}

int32_t DataContainer::GemsCount() const {
  return _dataManager.DefaultPrefsManager().GetInt(PrefsKey::GemsCount, 0);
}
void DataContainer::SetGemsCount(int32_t value) {
  _dataManager.DefaultPrefsManager().SetInt(PrefsKey::GemsCount, value);
}

int32_t DataContainer::PrefabIndex() const {
  return _dataManager.DefaultPrefsManager().GetInt(PrefsKey::PrefabIndex, 0);
}
void DataContainer::SetPrefabIndex(int32_t value) {
  _dataManager.DefaultPrefsManager().SetInt(PrefsKey::PrefabIndex, value);
}

// Three separate reads. With nothing stored they give 1, 0 and 0, which equals a default-made
// Progress; keep both sets of defaults in step.
DataContainer::Progress DataContainer::ReadProgress() const {
  return Progress{LevelNumber(), GemsCount(), PrefabIndex()};
}

// Goes through SetValues rather than the three setters, which would write one by one and could
// leave a new level number beside an old gem count.
void DataContainer::SetProgress(const Progress& progress) {
  const PrefsValue values[] = {PrefsValue::Int(PrefsKey::LevelNumber, progress.levelNumber),
                               PrefsValue::Int(PrefsKey::GemsCount, progress.gemsCount),
                               PrefsValue::Int(PrefsKey::PrefabIndex, progress.prefabIndex)};
  _dataManager.DefaultPrefsManager().SetValues(values);
}

}  // namespace Plinth
