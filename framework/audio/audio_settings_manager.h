#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/audio/audio_settings_layer.h"
#include "framework/single_instance.h"

namespace Plinth {

class AudioGroup;

class IAudioSettingsManager : public IAudioSettingsContainer {};

// The master settings: the one master layer that every stream follows. At start it loads the
// stored master and music volumes and from then on writes every change of either back to the
// store. It keeps its node alive across scene loads.
class AudioSettingsManager final
    : public engine::Component,
      public IAudioSettingsManager,
      public SingleInstance<AudioSettingsManager, IAudioSettingsManager> {
 public:
  // The master layer.
  [[nodiscard]] IAudioSettingsLayer& Settings() override { return _settings; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void Init();
  void OnMasterVolumeChanged(float volume);
  void OnMusicVolumeChanged(float volume);

  AudioSettingsLayer _settings{this};
  std::weak_ptr<AudioGroup> _musicGroup;  // whose volume is written back
  engine::Subscription _masterSubscription;
  engine::Subscription _musicSubscription;
};

}  // namespace Plinth
