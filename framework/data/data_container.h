#pragma once

#include <cstdint>

namespace Plinth {

class IDataManager;

// Typed access to the game's stored values, always through the plain store; nothing is
// cached, so every read sees the latest write.
class DataContainer {
 public:
  explicit DataContainer(IDataManager& dataManager) : _dataManager(dataManager) {}

  [[nodiscard]] float MasterVolume() const;  // 1.0 when not stored
  void SetMasterVolume(float value);
  [[nodiscard]] float MusicVolume() const;  // 1.0 when not stored
  void SetMusicVolume(float value);
  [[nodiscard]] int32_t LevelNumber() const;  // 1 when not stored
  void SetLevelNumber(int32_t value);
  [[nodiscard]] int32_t GemsCount() const;  // 0 when not stored
  void SetGemsCount(int32_t value);
  [[nodiscard]] int32_t PrefabIndex() const;  // 0 when not stored
  void SetPrefabIndex(int32_t value);

 private:
  IDataManager& _dataManager;
};

}  // namespace Plinth
