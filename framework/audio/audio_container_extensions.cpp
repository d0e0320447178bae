/*
 * Holds the untemplated part of the holder helpers: the warning, the cast to the writable layer
 * and the start of a volume tween.
 */
#include "framework/audio/audio_container_extensions.h"

#include "engine/core/check.h"
#include "engine/core/log.h"

namespace Plinth {

void AudioContainerExtensions::NotFound() {
  engine::Log::Warning("Container not found.");
}

AudioSettingsLayer& AudioContainerExtensions::Layer(IAudioSettingsContainer& settingsContainer) {
  auto* layer = dynamic_cast<AudioSettingsLayer*>(&settingsContainer.Settings());
  // No stand-in layer: without checks this is a null dereference.
  ENGINE_CHECK(layer, "a settings holder whose layer is not an AudioSettingsLayer");
  return *layer;
}

// The action gets the tween after TweenVolume has returned it, by reference to a local handle, so
// it must not keep that reference.
void AudioContainerExtensions::StartTween(
    IAudioSettingsContainer& settingsContainer, float volume, float duration,
    const std::function<void(engine::Tween&)>& tweenerAction) {
  engine::Tween tween = Layer(settingsContainer).TweenVolume(volume, duration);
  if (tweenerAction) tweenerAction(tween);
}

}  // namespace Plinth
