/*
 * Plays a clip by keeping its own position and state, and mirrors each change to a backend voice.
 * Play finds the clip, starts a voice and joins the audio system's list; the system then calls
 * Advance each frame until it reports the end. Halt is the single way back to Stopped, so _system
 * is set exactly while the source is playing or paused, and the other methods use it as that test.
 */
#include "engine/audio/audio_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::AudioSource)

namespace engine {
namespace {

// Frame times are floats summed in a double; a sound must not miss its last frame by a hair.
constexpr double kEndEpsilon = 1e-6;

}  // namespace

// The system's list holds a raw pointer to this source, so it must be taken out before the memory
// goes.
AudioSource::~AudioSource() {
  if (_system) Halt(false);
}

const std::shared_ptr<const AudioClip>& AudioSource::Clip() const {
  return ResolveClip();
}

const std::shared_ptr<const AudioClip>& AudioSource::ResolveClip() const {
  const std::string& name = _clipRef.Name();
  if (name.empty()) {
    _clip.reset();
  } else if (!_clip || _clip->Name() != name) {
    // A clip held by the reference itself wins over the registry, so one that was never registered
    // can play too.
    _clip = _clipRef ? _clipRef.Shared() : AudioClips::Find(name);
    // A missing name is looked up again on each call, so a clip registered later is found, but the
    // error is logged once for that name.
    if (!_clip && _missingReported != name) {
      _missingReported = name;
      Log::Error(fmt::format("Audio clip \"{}\" not found (audio source on node \"{}\")", name,
                             GetNode().Name()));
    }
  }
  return _clip;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  // Setting the clip that is already playing lets it carry on.
  if (_state != State::Stopped && clip != _playing) Halt(false);
  _clipRef = clip ? AudioClipRef(clip->Name(), clip) : AudioClipRef();
  _clip = std::move(clip);
}

void AudioSource::SetClip(std::string_view name) {
  if (name == _clipRef.Name()) return;
  if (_state != State::Stopped) Halt(false);
  _clipRef = AudioClipRef(std::string(name), nullptr);
  _clip.reset();
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (_system) _system->Backend().SetVoiceLoop(_voice, loop);
}

void AudioSource::SetVolume(float volume) {
  // NaN is handled apart because clamp would pass it through.
  _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (_system) _system->Backend().SetVoiceGain(_voice, Gain());
}

void AudioSource::SetMute(bool mute) {
  _mute = mute;
  if (_system) _system->Backend().SetVoiceGain(_voice, Gain());
}

void AudioSource::SetSpatialBlend(float blend) {
  _spatialBlend = std::isnan(blend) ? 0.0f : std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning(
        fmt::format("Cannot play the audio source on node \"{}\": it is not active and enabled",
                    GetNode().Name()));
    return;
  }
  // Halting comes before the lookup, so a source whose new clip is missing ends up stopped.
  if (_system) Halt(false);
  const std::shared_ptr<const AudioClip>& clip = ResolveClip();
  if (!clip) return;
  AudioSystem& system = GetWorld().GetSystem<AudioSystem>();
  _playing = clip;
  _position = 0.0;
  _state = State::Playing;
  _system = &system;
  // With kNoVoice the source still counts as playing, and Advance ends it on time.
  _voice = system.Backend().StartVoice(clip, _loop, Gain());
  system.Attach(*this);
}

void AudioSource::Stop() {
  if (_system) Halt(false);
}

void AudioSource::Pause() {
  if (_state != State::Playing) return;
  _state = State::Paused;
  _system->Backend().PauseVoice(_voice);
}

void AudioSource::UnPause() {
  if (_state != State::Paused) return;
  _state = State::Playing;
  _system->Backend().ResumeVoice(_voice);
}

bool AudioSource::Advance(double seconds) {
  // A paused source reports true so that it keeps its place in the system's list.
  if (_state != State::Playing) return true;
  const double length = _playing->LengthPrecise();
  _position += seconds;
  if (_position + kEndEpsilon < length) return true;
  if (!_loop) return false;
  // Without this case a clip of length 0 would keep the loop below running forever.
  if (length <= kEndEpsilon) {
    _position = 0.0;
  } else {
    while (_position + kEndEpsilon >= length) _position -= length;
    // A long frame may pass several rounds: 2.5 s into a 1 s clip leaves 0.5. The epsilon can wrap
    // a hair early and leave a tiny negative position, which becomes 0.
    _position = std::max(_position, 0.0);
  }
  _system->Backend().VoiceLooped(_voice);
  return true;
}

void AudioSource::Halt(bool detached) {
  AudioSystem* system = _system;
  if (!system) return;
  // Detach checks that the source is listed, so it must not run again when the system has already
  // removed it.
  if (!detached) system->Detach(*this);
  system->Backend().StopVoice(_voice);
  _system = nullptr;
  _state = State::Stopped;
  _position = 0.0;
  _voice = AudioBackend::kNoVoice;
  _playing.reset();
}

void AudioSource::Reflect(Fields& f) {
  // The members are passed directly, not through the setters, which is why Gain clamps the volume
  // again.
  f("clip", _clipRef);
  f("loop", _loop);
  f("volume", _volume);
  f("mute", _mute);
  f("spatialBlend", _spatialBlend);
  f("minDistance", _minDistance);
  f("maxDistance", _maxDistance);
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace engine
