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
  auto get = [this] { return _volume; };
  // Each step writes the field itself: the setter would stop this very tween.
  auto set = [this](float stepped) {
    _volume = stepped;
    _onVolumeChanged.Fire(stepped);
  };
  engine::Tween tween;
  if (_owner.Id().IsNone()) {
    // A layer of its own, with no component holding it: ownerless, which is safe because
    // the layer kills its tween when it goes, so nothing the tween touches can die first.
    tween = engine::Tweens::To(get, set, endValue, duration);
  } else if (const engine::Component* owner = _owner.Get()) {
    tween = engine::Tweens::To(*owner, get, set, endValue, duration);
  } else {
    SetVolume(endValue);  // the holder is gone: no world to run a tween in
    return {};
  }
  _volumeTweener = tween;
  return tween;
}

void AudioSettingsLayer::StopTween() {
  if (_volumeTweener.IsActive()) _volumeTweener.Kill(false);
  _volumeTweener = {};
}

}  // namespace Plinth
