#pragma once

#include <cstdint>

#include "engine/scene/enum_names.h"

namespace Plinth {

// The kinds of haptic pulse game code asks for.
enum class TapticType : int32_t {
  ImpactLight = 0,
  ImpactMedium = 1,
  ImpactHeavy = 2,
  NotificationSuccess = 3,
  NotificationWarning = 4,
  NotificationError = 5,
  Selection = 6,
  Soft = 7,
};
ENGINE_ENUM(TapticType, ImpactLight, ImpactMedium, ImpactHeavy, NotificationSuccess,
            NotificationWarning, NotificationError, Selection, Soft)

// The device platforms a haptics client can serve.
enum class DevicePlatform : int32_t { Android, IOS };
ENGINE_ENUM(DevicePlatform, Android, IOS)

}  // namespace Plinth
