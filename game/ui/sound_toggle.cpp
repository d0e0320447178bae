/*
 * Turns a click into a master volume of 0 or 1 and repaints the label and background from the
 * volume read back. No on/off flag is kept: Show asks SoundOn each time, so clicks and outside
 * volume changes take the same path. Start subscribes to the volume event and OnDestroy ends the
 * subscription.
 */
#include "game/ui/sound_toggle.h"

#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/audio/audio_container_extensions.h"
#include "framework/audio/audio_settings_manager.h"

ENGINE_REGISTER_COMPONENT(game::SoundToggle)

namespace game {

void SoundToggle::Reflect(engine::Fields& f) {
  f("_label", _label);
  f("_background", _background);
  f("onText", onText);
  f("offText", offText);
  f("onColor", onColor);
  f("offColor", offColor);
}

void SoundToggle::Start() {
  ButtonClickListener::Start();
  // The event is reached through the concrete manager, so the cast result is tested; when it is
  // null, the switch is repainted here and on its own clicks.
  _master = dynamic_cast<Plinth::AudioSettingsManager*>(Plinth::AudioSettingsManager::Instance());
  if (Plinth::AudioSettingsManager* master = _master.Get()) {
    // The handler captures this, so OnDestroy has to remove it before the object goes.
    _volumeChanged = master->Settings().OnVolumeChanged().Add([this](float) { Show(); });
  }
  Show();
}

void SoundToggle::OnDestroy() {
  if (Plinth::AudioSettingsManager* master = _master.Get()) {
    master->Settings().OnVolumeChanged().Remove(_volumeChanged);
  }
  _volumeChanged = {};
  _master = nullptr;
}

bool SoundToggle::SoundOn() const {
  Plinth::IAudioSettingsManager* master = Plinth::AudioSettingsManager::Instance();
  return !master || master->Settings().Volume() > 0.0f;
}

void SoundToggle::OnPointerClick() {
  Plinth::IAudioSettingsManager* master = Plinth::AudioSettingsManager::Instance();
  if (!master) {
    engine::Log::Error("SoundToggle: there is no audio settings service; the sound stays as it is");
    return;
  }
  // The earlier level is not remembered: 0.3 goes to 0, and the next click gives 1.
  Plinth::AudioContainerExtensions::SetVolume(master, SoundOn() ? 0.0f : 1.0f);
  Show();
}

void SoundToggle::Show() {
  const bool on = SoundOn();
  if (engine::Text* label = _label.Get()) label->SetText(on ? onText : offText);
  if (engine::Image* background = _background.Get()) {
    background->SetColor(on ? onColor : offColor);
  }
}

}  // namespace game
