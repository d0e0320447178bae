/*
 * Translates the game's pulse kinds into the engine library's kinds and plays them on the first
 * controller. Call holds no state between pulses and does not consult AvailablePlatforms.
 */
#include "framework/haptics/taptic_client.h"

#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(Plinth::VibrationLibraryTapticClient)

namespace Plinth {

std::vector<DevicePlatform> VibrationLibraryTapticClient::AvailablePlatforms() const {
  return {DevicePlatform::Android, DevicePlatform::IOS};
}

engine::HapticKind VibrationLibraryTapticClient::LibraryKind(TapticType tapticType) {
  // Each kind is mapped by name, not by number, so the two enums may be numbered differently. With
  // no default label, a value such as 8 leaves the switch and becomes None, which Call still hands
  // to the library.
  switch (tapticType) {
    case TapticType::ImpactLight:
      return engine::HapticKind::LightImpact;
    case TapticType::ImpactMedium:
      return engine::HapticKind::MediumImpact;
    case TapticType::ImpactHeavy:
      return engine::HapticKind::HeavyImpact;
    case TapticType::NotificationSuccess:
      return engine::HapticKind::Success;
    case TapticType::NotificationWarning:
      return engine::HapticKind::Warning;
    case TapticType::NotificationError:
      return engine::HapticKind::Failure;
    case TapticType::Selection:
      return engine::HapticKind::Selection;
    case TapticType::Soft:
      return engine::HapticKind::SoftImpact;
  }
  return engine::HapticKind::None;
}

void VibrationLibraryTapticClient::Call(TapticType tapticType) {
  // The library always falls back to a plain vibration and takes the default controller.
  engine::Haptics::Play(LibraryKind(tapticType), engine::Haptics::kFirstController);
}

}  // namespace Plinth
