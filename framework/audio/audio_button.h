#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "framework/audio/audio_stream.h"
#include "framework/button_click_listener.h"

namespace Plinth {

// On a UI button: every click plays its clip through the stream pool, restarting the sound
// when it still plays from the last click.
class AudioButton final : public ButtonClickListener {
 public:
  // The clip to play (stored by name), or nullptr.
  [[nodiscard]] std::shared_ptr<const engine::AudioClip> AudioClip() const;
  void SetAudioClip(std::shared_ptr<const engine::AudioClip> clip);
  // The stream of the last click while its sound has not completed, or nullptr.
  [[nodiscard]] IAudioStream* ButtonStream() const { return _buttonStream.Get(); }

  // The reaction to a click of the button (its click listener calls it).
  void OnPointerClick() override;

  void Reflect(engine::Fields& f) override;

 private:
  engine::AudioClipRef _audioClip;        // checked when content names it
  PoolHandle<AudioStream> _buttonStream;  // empty once its copy went back
};

}  // namespace Plinth
