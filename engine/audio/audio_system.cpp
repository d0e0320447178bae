/*
 * Moves every listed source on at the start of a frame and owns the backend that their voices
 * belong to. Sources enter the list through Play and leave it through Halt, or here when Advance
 * reports the end. There is always a backend, headless from the start.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/detail/sdl_mixer_backend.h"
#include "engine/core/check.h"
#include "engine/core/log.h"

namespace engine {

AudioSystem::AudioSystem(World& world)
    : WorldSystem(world), _backend(std::make_unique<HeadlessAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  // Runs while the backend still exists, since each source gives its voice back and drops its
  // pointer to this system.
  StopAll();
}

void AudioSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::FrameStart || _active.empty()) return;
  const double seconds = GetWorld().GetTime().UnscaledDelta();
  for (size_t i = 0; i < _active.size();) {
    AudioSource& source = *_active[i];
    if (source.Advance(seconds)) {
      ++i;
      continue;
    }
    Detach(source);  // the last one moves into slot i
    // Passing true skips a second Detach; the voice is still stopped.
    source.Halt(true);
  }
}

AudioOutput AudioSystem::SetOutput(AudioOutput output) {
  // Voice numbers belong to the backend that gave them out, so none may outlive a switch.
  StopAll();
  if (output == _backend->Kind()) return output;
  if (output == AudioOutput::Headless) {
    _backend = std::make_unique<HeadlessAudioBackend>();
    return AudioOutput::Headless;
  }
  // Let go of the old output first: the device may be the one being reopened.
  _backend = std::make_unique<HeadlessAudioBackend>();
  auto opened = SdlMixerBackend::Open();
  if (!opened) {
    Log::Error(opened.error() + "; playing without sound");
    return AudioOutput::Headless;
  }
  _backend = std::move(opened).value();
  return AudioOutput::Device;
}

// Each Stop detaches its source, which shrinks the list until the loop ends.
void AudioSystem::StopAll() {
  while (!_active.empty()) _active.back()->Stop();
}

void AudioSystem::Attach(AudioSource& source) {
  if (!ENGINE_CHECK(source._slot < 0, "audio source attached twice")) return;
  source._slot = static_cast<int>(_active.size());
  _active.push_back(&source);
}

void AudioSystem::Detach(AudioSource& source) {
  if (!ENGINE_CHECK(source._slot >= 0 && source._slot < static_cast<int>(_active.size()) &&
                        _active[static_cast<size_t>(source._slot)] == &source,
                    "audio source not attached"))
    return;
  auto slot = static_cast<size_t>(source._slot);
  // Order is not kept: removing A from A, B, C leaves C, B. For the last source this assigns it to
  // itself, so its slot is set to -1 only at the end.
  _active[slot] = _active.back();
  _active[slot]->_slot = static_cast<int>(slot);
  _active.pop_back();
  source._slot = -1;
}

}  // namespace engine
