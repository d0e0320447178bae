#pragma once

#include <concepts>
#include <functional>

#include "engine/tween/tween_handle.h"
#include "framework/audio/audio_settings_layer.h"

namespace Plinth {

template <class C>
concept AudioSettingsHolder = std::derived_from<C, IAudioSettingsContainer>;

// Writes to the layer of any settings holder. Each returns the holder it was given so calls
// chain; an absent holder logs "Container not found." and is returned unchanged.
class AudioContainerExtensions {
 public:
  template <AudioSettingsHolder C>
  static C* SetVolume(C* settingsContainer, float volume) {
    if (settingsContainer) {
      Layer(*settingsContainer).SetVolume(volume);
    } else {
      NotFound();
    }
    return settingsContainer;
  }
  template <AudioSettingsHolder C>
  static C* SetMute(C* settingsContainer, bool mute) {
    if (settingsContainer) {
      Layer(*settingsContainer).SetMute(mute);
    } else {
      NotFound();
    }
    return settingsContainer;
  }
  template <AudioSettingsHolder C>
  static C* SetPause(C* settingsContainer, bool pause) {
    if (settingsContainer) {
      Layer(*settingsContainer).SetPause(pause);
    } else {
      NotFound();
    }
    return settingsContainer;
  }
  // tweenerAction, when given, is called once with the started tween (to set an ease, a delay
  // or a completion callback; not to place it in a sequence, see AudioSettingsLayer).
  template <AudioSettingsHolder C>
  static C* TweenVolume(C* settingsContainer, float volume, float duration,
                        const std::function<void(engine::Tween&)>& tweenerAction = {}) {
    if (settingsContainer) {
      StartTween(*settingsContainer, volume, duration, tweenerAction);
    } else {
      NotFound();
    }
    return settingsContainer;
  }
  template <AudioSettingsHolder C>
  static C* StopTween(C* settingsContainer) {
    if (settingsContainer) {
      Layer(*settingsContainer).StopTween();
    } else {
      NotFound();
    }
    return settingsContainer;
  }

  // The writable layer behind a holder (every layer is an AudioSettingsLayer).
  [[nodiscard]] static AudioSettingsLayer& Layer(IAudioSettingsContainer& settingsContainer);

 private:
  // Logs the warning for an absent holder.
  static void NotFound();
  static void StartTween(IAudioSettingsContainer& settingsContainer, float volume, float duration,
                         const std::function<void(engine::Tween&)>& tweenerAction);
};

}  // namespace Plinth
