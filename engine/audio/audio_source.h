#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

// Plays one clip at a time on its node. The clip is stored by name and found
// in AudioClips: content's name is checked when its template loads; a name
// set by code is looked up when the clip is first needed. Playback runs on
// the frame clock without time scale: a clip that does not loop ends once its
// length has passed in frames; Pause holds the position; a looping clip never
// ends. Deactivating or disabling the source stops it.
class AudioSource final : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  // The clip, or nullptr (none set, or its name is not a registered clip).
  [[nodiscard]] const std::shared_ptr<const AudioClip>& Clip() const;
  [[nodiscard]] const std::string& ClipName() const { return _clipRef.Name(); }
  // A different clip stops what is playing; nullptr clears the clip.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  void SetClip(std::string_view name);
  void SetClip(std::nullptr_t) { SetClip(std::shared_ptr<const AudioClip>()); }

  [[nodiscard]] bool Loop() const { return _loop; }
  void SetLoop(bool loop);
  // 0..1; values outside are clamped.
  [[nodiscard]] float Volume() const { return _volume; }
  void SetVolume(float volume);
  // A muted source goes on playing without being heard.
  [[nodiscard]] bool Mute() const { return _mute; }
  void SetMute(bool mute);

  // Placement in the world: stored for content and copies; the mixer plays every source flat.
  [[nodiscard]] float SpatialBlend() const { return _spatialBlend; }
  void SetSpatialBlend(float blend);  // 0 (flat) .. 1 (fully placed), clamped
  [[nodiscard]] float MinDistance() const { return _minDistance; }
  void SetMinDistance(float distance) { _minDistance = distance; }
  [[nodiscard]] float MaxDistance() const { return _maxDistance; }
  void SetMaxDistance(float distance) { _maxDistance = distance; }

  // Starts the clip from its beginning (also when paused or playing). Without a
  // clip nothing sounds; on a source that is not active and enabled nothing
  // starts and a warning is logged.
  void Play();
  void Stop();
  // Holds a playing sound where it is; UnPause carries on from there. Neither
  // changes a source that is not playing (or held).
  void Pause();
  void UnPause();
  // True while the clip sounds: false when paused, stopped, without a clip or
  // after the end of a clip that does not loop.
  [[nodiscard]] bool IsPlaying() const { return _state == State::Playing; }
  [[nodiscard]] bool IsPaused() const { return _state == State::Paused; }
  // Seconds into the clip (0 when stopped).
  [[nodiscard]] double PlaybackPosition() const { return _position; }
  // The output's voice for this playback (a mixer channel on the device), or -1.
  [[nodiscard]] int Voice() const { return _voice; }

  void Reflect(Fields& fields) override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  enum class State { Stopped, Playing, Paused };

  [[nodiscard]] float Gain() const { return _mute ? 0.0f : std::clamp(_volume, 0.0f, 1.0f); }
  const std::shared_ptr<const AudioClip>& ResolveClip() const;
  // Moves playback on by seconds; false when the sound has just ended.
  bool Advance(double seconds);
  // Ends playback and gives the voice back; the system has already let go when detached.
  void Halt(bool detached);

  // Stored.
  AudioClipRef _clipRef;  // the clip's name, and the clip when content or code gave it
  bool _loop = false;
  float _volume = 1.0f;
  bool _mute = false;
  float _spatialBlend = 0.0f;
  float _minDistance = 1.0f;
  float _maxDistance = 500.0f;

  // Playback.
  mutable std::shared_ptr<const AudioClip> _clip;  // the clip _clipRef names, looked up lazily
  mutable std::string _missingReported;            // the missing name already logged
  std::shared_ptr<const AudioClip> _playing;       // the clip of the current playback
  AudioSystem* _system = nullptr;                  // set while playing or paused
  State _state = State::Stopped;
  double _position = 0.0;
  int _voice = -1;
  int _slot = -1;  // index in the system's list of playing sources
};

}  // namespace engine
