#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"

namespace Plinth {

// The read side of a settings layer: volume, mute and pause with their change events.
class IAudioSettingsLayer {
 public:
  virtual ~IAudioSettingsLayer() = default;
  [[nodiscard]] virtual float Volume() const = 0;
  [[nodiscard]] virtual bool Mute() const = 0;
  [[nodiscard]] virtual bool Pause() const = 0;
  virtual engine::Event<float>& OnVolumeChanged() = 0;
  virtual engine::Event<bool>& OnMute() = 0;
  virtual engine::Event<bool>& OnPause() = 0;
};

// Volume, mute and pause of one holder (the master settings, a group or a stream). Volumes are
// factors (1 full, 0 silent) and are not clamped.
class AudioSettingsLayer final : public IAudioSettingsLayer {
 public:
  AudioSettingsLayer() = default;
  // A layer whose volume tweens belong to owner (the component that holds the layer or
  // its group): they run on the owner's world and end with it.
  explicit AudioSettingsLayer(const engine::Component* owner) : _owner(owner) {}
  ~AudioSettingsLayer() override;
  AudioSettingsLayer(const AudioSettingsLayer&) = delete;
  AudioSettingsLayer& operator=(const AudioSettingsLayer&) = delete;

  [[nodiscard]] float Volume() const override { return _volume; }
  [[nodiscard]] bool Mute() const override { return _mute; }
  [[nodiscard]] bool Pause() const override { return _pause; }
  engine::Event<float>& OnVolumeChanged() override { return _onVolumeChanged; }
  engine::Event<bool>& OnMute() override { return _onMute; }
  engine::Event<bool>& OnPause() override { return _onPause; }

  // Stops a running volume tween and announces the value, changed or not.
  void SetVolume(float value);
  // Announced only when the state changes.
  void SetMute(bool value);
  void SetPause(bool value);
  // Volume 1 (always announced), then unmuted and unpaused (announced if they were set).
  void Reset();
  // Moves the volume to endValue over duration seconds, announcing every step; replaces a
  // running volume tween. The layer kills the tween when it goes, so it must not be placed
  // in a sequence (a sequence's children cannot be killed on their own). Once the owner
  // is gone the volume is set at once and no tween is made (an empty one is returned).
  engine::Tween TweenVolume(float endValue, float duration);
  // Stops a running volume tween where it is, without announcing anything.
  void StopTween();

 private:
  bool _mute = false;
  float _volume = 1.0f;
  bool _pause = false;
  engine::TweenHandle _volumeTweener;
  engine::Ref<const engine::Component> _owner;
  engine::Event<float> _onVolumeChanged;
  engine::Event<bool> _onMute;
  engine::Event<bool> _onPause;
};

// Anything that holds a settings layer: the master settings, a group, a stream.
class IAudioSettingsContainer {
 public:
  virtual ~IAudioSettingsContainer() = default;
  [[nodiscard]] virtual IAudioSettingsLayer& Settings() = 0;
};

}  // namespace Plinth
