#pragma once

#include <cstdint>

namespace Plinth {

class IDataManager;

// Typed access to the game's stored values, always through the plain store; nothing is
// cached, so every read sees the latest write.
class DataContainer {
 public:
  // The player's progress: what a won level changes.
  struct Progress {
    int32_t levelNumber = 1;
    int32_t gemsCount = 0;
    int32_t prefabIndex = 0;

    bool operator==(const Progress&) const = default;
  };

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

  // The three progress values, read with their defaults.
  [[nodiscard]] Progress ReadProgress() const;
  // Stores the three progress values in one write: a crash keeps all of them or none.
  void SetProgress(const Progress& progress);

 private:
  IDataManager& _dataManager;
};

}  // namespace Plinth
