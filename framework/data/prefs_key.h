#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/enum_names.h"

namespace Plinth {

// The stored keys; a key's entry in the preferences store is named after its member.
enum class PrefsKey : int32_t {
  MasterVolume = 0,
  MusicVolume = 1,
  LevelNumber = 2,
  GemsCount = 3,
  PrefabIndex = 4
};
ENGINE_ENUM(PrefsKey, MasterVolume, MusicVolume, LevelNumber, GemsCount, PrefabIndex)

enum class PrefsContainerType : int32_t { Open = 0, Encrypted = 1 };
ENGINE_ENUM(PrefsContainerType, Open, Encrypted)

// The entry name of a key: its member name ("LevelNumber"); a value without a member is
// written as its number.
std::string PrefsKeyName(PrefsKey key);

}  // namespace Plinth
