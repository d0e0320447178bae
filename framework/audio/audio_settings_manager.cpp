/*
 * Carries the master and music volumes between the data store and the live settings layers. Init
 * copies the stored values into the layers and subscribes to each afterwards, so loading does not
 * write back. From then on a volume event, including one from a tween step, goes through Stored,
 * which looks the data manager up afresh. OnDestroy removes the handlers because they capture this
 * manager.
 */
#include "framework/audio/audio_settings_manager.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/tween/tween_system.h"
#include "framework/audio/audio_container_extensions.h"
#include "framework/audio/audio_group_manager.h"
#include "framework/data/data_manager.h"

ENGINE_REGISTER_COMPONENT(Plinth::AudioSettingsManager)

namespace Plinth {
namespace {

DataContainer* Stored() {
  IDataManager* data = DataManager::Instance();
  return data ? &data->DataContainer() : nullptr;
}

}  // namespace

void AudioSettingsManager::Awake() {
  // An instance that fails the claim stops here: it loads nothing and subscribes to nothing.
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  // Volume tweens of the layers run in this world's tween system.
  GetWorld().GetSystem<engine::TweenSystem>();
  Init();
}

void AudioSettingsManager::Init() {
  IAudioGroupManager* groups = AudioGroupManager::Instance();
  IAudioGroup* music = groups ? groups->MusicGroup() : nullptr;
  DataContainer* stored = Stored();
  if (!stored) {
    engine::Log::Error(
        "AudioSettingsManager: there is no data manager; the volumes are neither loaded nor "
        "stored");
    return;
  }
  AudioContainerExtensions::SetVolume(music, stored->MusicVolume());
  _settings.SetVolume(stored->MasterVolume());
  _masterSubscription =
      _settings.OnVolumeChanged().Add([this](float volume) { OnMasterVolumeChanged(volume); });
  // Without a music group the cast gives null, and only the master volume is followed.
  if (auto* group = dynamic_cast<AudioGroup*>(music)) {
    // Held weakly, so this manager does not prolong the group's life; OnDestroy unsubscribes only
    // if the group still exists.
    _musicGroup = group->weak_from_this();
    _musicSubscription = group->Layer().OnVolumeChanged().Add(
        [this](float volume) { OnMusicVolumeChanged(volume); });
  }
}

void AudioSettingsManager::OnDestroy() {
  if (std::shared_ptr<AudioGroup> music = _musicGroup.lock())
    music->Layer().OnVolumeChanged().Remove(_musicSubscription);
  _settings.OnVolumeChanged().Remove(_masterSubscription);
  _musicGroup.reset();
}

void AudioSettingsManager::OnMasterVolumeChanged(float volume) {
  if (DataContainer* stored = Stored()) stored->SetMasterVolume(volume);
}

void AudioSettingsManager::OnMusicVolumeChanged(float volume) {
  if (DataContainer* stored = Stored()) stored->SetMusicVolume(volume);
}

}  // namespace Plinth
