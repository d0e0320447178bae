#include <limits>

#include "engine/audio/audio_backend.h"

namespace engine {

int HeadlessAudioBackend::StartVoice(const std::shared_ptr<const AudioClip>& /*clip*/,
                                     bool /*loop*/, float /*gain*/) {
  ++_voices;
  if (_nextVoice == std::numeric_limits<int>::max()) _nextVoice = 0;
  return _nextVoice++;
}

void HeadlessAudioBackend::StopVoice(int voice) {
  if (voice != kNoVoice && _voices > 0) --_voices;
}

}  // namespace engine
