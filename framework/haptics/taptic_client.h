#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/sdk/haptics.h"
#include "framework/haptics/taptic_type.h"

namespace Plinth {

// The pluggable haptics back end named by the settings: turns a pulse kind into a call of a
// haptics library.
class TapticClient : public engine::Component {
 public:
  // The device platforms this client serves.
  [[nodiscard]] virtual std::vector<DevicePlatform> AvailablePlatforms() const = 0;
  // Plays one pulse of the kind.
  virtual void Call(TapticType tapticType) = 0;
};

// The client over our haptics library, which pulses a connected game controller.
class VibrationLibraryTapticClient final : public TapticClient {
 public:
  [[nodiscard]] std::vector<DevicePlatform> AvailablePlatforms() const override;
  void Call(TapticType tapticType) override;

  // The library's kind for a pulse kind; None for a value outside the eight kinds.
  [[nodiscard]] static engine::HapticKind LibraryKind(TapticType tapticType);
};

}  // namespace Plinth
