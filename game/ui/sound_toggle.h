#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "framework/audio/audio_settings_manager.h"
#include "framework/button_click_listener.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// The sound on/off switch of the start screen. A click turns the master volume of the audio
// settings service off (0) or back on (1); that service stores it, so the choice holds across
// restarts. The label and the tint show the master volume as it is, also when something else
// changes it.
class SoundToggle final : public Plinth::ButtonClickListener {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void OnDestroy() override;
  void OnPointerClick() override;

  // Sound is on while the master volume is above 0 (and on without a settings service).
  [[nodiscard]] bool SoundOn() const;

 private:
  void Show();

  engine::Ref<engine::Text> _label;
  engine::Ref<engine::Image> _background;
  std::string onText{"SOUND ON"};
  std::string offText{"SOUND OFF"};
  engine::Color onColor{1.0f, 1.0f, 1.0f, 0.88f};
  engine::Color offColor{0.62f, 0.66f, 0.72f, 0.88f};

  engine::Ref<Plinth::AudioSettingsManager> _master;  // whose volume event this follows
  engine::Subscription _volumeChanged;
};

}  // namespace game
