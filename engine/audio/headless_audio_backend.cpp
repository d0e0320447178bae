/*
 * Keeps a record of voices without playing any sound, so callers can ask what was started and in
 * what state it is. StartVoice adds a numbered entry and counts the start under the clip's name;
 * the other voice calls edit or erase that entry and ignore unknown numbers. Start counts outlive
 * the voices, as StopVoice leaves them alone.
 */
#include <limits>

#include "engine/audio/audio_backend.h"

namespace engine {

int HeadlessAudioBackend::StartVoice(const std::shared_ptr<const AudioClip>& clip, bool loop,
                                     float gain) {
  // Wraps before the increment, which would otherwise overflow a signed int.
  if (_nextVoice == std::numeric_limits<int>::max()) _nextVoice = 0;
  const int voice = _nextVoice++;
  std::string name = clip ? clip->Name() : std::string();
  ++_starts[name];
  _voices.insert_or_assign(voice, VoiceState{std::move(name), loop, gain, false});
  return voice;
}

void HeadlessAudioBackend::StopVoice(int voice) {
  _voices.erase(voice);
}

void HeadlessAudioBackend::PauseVoice(int voice) {
  if (auto found = _voices.find(voice); found != _voices.end()) found->second.paused = true;
}

void HeadlessAudioBackend::ResumeVoice(int voice) {
  if (auto found = _voices.find(voice); found != _voices.end()) found->second.paused = false;
}

void HeadlessAudioBackend::SetVoiceGain(int voice, float gain) {
  if (auto found = _voices.find(voice); found != _voices.end()) found->second.gain = gain;
}

void HeadlessAudioBackend::SetVoiceLoop(int voice, bool loop) {
  if (auto found = _voices.find(voice); found != _voices.end()) found->second.loop = loop;
}

int HeadlessAudioBackend::StartCount(std::string_view clip) const {
  auto found = _starts.find(clip);
  return found == _starts.end() ? 0 : found->second;
}

const HeadlessAudioBackend::VoiceState* HeadlessAudioBackend::VoiceOf(std::string_view clip) const {
  // Walks from the highest number down, so a clip playing twice yields its later start until
  // numbering wraps.
  for (auto voice = _voices.rbegin(); voice != _voices.rend(); ++voice) {
    if (voice->second.clip == clip) return &voice->second;
  }
  return nullptr;
}

}  // namespace engine
