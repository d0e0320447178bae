#include "framework/audio/audio_settings_layer.h"

#include "engine/tween/tweens.h"

namespace Plinth {

AudioSettingsLayer::~AudioSettingsLayer() {
  StopTween();
}

void AudioSettingsLayer::SetVolume(float value) {
  StopTween();
  _volume = value;
  _onVolumeChanged.Fire(value);
}

void AudioSettingsLayer::SetMute(bool value) {
  if (value == _mute) return;
  _mute = value;
  _onMute.Fire(value);
}

void AudioSettingsLayer::SetPause(bool value) {
  if (value == _pause) return;
  _pause = value;
  _onPause.Fire(value);
}

void AudioSettingsLayer::Reset() {
  StopTween();
  SetVolume(1.0f);
  SetMute(false);
  SetPause(false);
}

engine::Tween AudioSettingsLayer::TweenVolume(float endValue, float duration) {
  StopTween();
  // Each step writes the field itself: the setter would stop this very tween.
  engine::Tween tween = engine::Tweens::To([this] { return _volume; },
                                           [this](float stepped) {
                                             _volume = stepped;
                                             _onVolumeChanged.Fire(stepped);
                                           },
                                           endValue, duration);
  _volumeTweener = tween;
  return tween;
}

void AudioSettingsLayer::StopTween() {
  if (_volumeTweener.IsActive()) _volumeTweener.Kill(false);
  _volumeTweener = {};
}

}  // namespace Plinth
