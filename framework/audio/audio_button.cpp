#include "framework/audio/audio_button.h"

#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(Plinth::AudioButton)

namespace Plinth {

void AudioButton::Reflect(engine::Fields& f) {
  f("audioClip", _audioClip);
}

std::shared_ptr<const engine::AudioClip> AudioButton::AudioClip() const {
  return _audioClip.Shared();
}

void AudioButton::SetAudioClip(std::shared_ptr<const engine::AudioClip> clip) {
  std::string name = clip ? clip->Name() : std::string();
  _audioClip = engine::AudioClipRef(std::move(name), std::move(clip));
}

void AudioButton::OnPointerClick() {
  // Stopping runs the old sound's completion at once: back to the pool, then our own callback.
  if (AudioStream* playing = _buttonStream.Get()) AudioStreamExtensions::Stop(playing);
  IAudioStream* stream = AudioStream::Play(AudioClip());
  // The callback holds the button by handle: the sound may outlive it.
  const engine::Ref<AudioButton> self(this);
  stream = AudioStreamExtensions::SetOnComplete(stream, [self] {
    if (AudioButton* button = self.Get()) button->_buttonStream.Reset();
  });
  _buttonStream = dynamic_cast<AudioStream*>(stream);
}

}  // namespace Plinth
