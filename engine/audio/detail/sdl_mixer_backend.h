#pragma once

#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/result.h"

struct Mix_Chunk;

namespace engine {

// Sound through SDL2_mixer: each playing source holds one mixer channel from
// its Play to its end (the voice number is the channel number); channels are
// added when all are taken. Clips become mixer chunks the first time they play.
// Opening starts a thread that makes the samples of every clip not made yet, so
// the first play of a built-in sound seldom waits for its synthesis on the frame.
// One device per process: a second Open fails while the first is open.
class SdlMixerBackend final : public AudioBackend {
 public:
  // Opens the audio device (bringing up SDL's audio first if nobody did).
  static Result<std::unique_ptr<SdlMixerBackend>> Open();
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  [[nodiscard]] AudioOutput Kind() const override { return AudioOutput::Device; }
  int StartVoice(const std::shared_ptr<const AudioClip>& clip, bool loop, float gain) override;
  void StopVoice(int voice) override;
  void PauseVoice(int voice) override;
  void ResumeVoice(int voice) override;
  void SetVoiceGain(int voice, float gain) override;
  void SetVoiceLoop(int voice, bool loop) override;
  void VoiceLooped(int voice) override;
  [[nodiscard]] size_t VoiceCount() const override { return _voiceCount; }

  // Mixer channels made so far.
  [[nodiscard]] int ChannelCount() const { return static_cast<int>(_channels.size()); }

 private:
  struct Channel {
    bool taken = false;
    bool looping = false;
    Mix_Chunk* chunk = nullptr;
  };
  struct CachedChunk {
    std::shared_ptr<const AudioClip> clip;  // keeps the key's clip alive
    Mix_Chunk* chunk = nullptr;
  };

  SdlMixerBackend(bool ownsAudioSubsystem, int channels);
  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  Channel* Taken(int voice);
  int FreeChannel();

  std::vector<Channel> _channels;
  std::unordered_map<const AudioClip*, CachedChunk> _chunks;
  size_t _voiceCount = 0;
  bool _ownsAudioSubsystem;
#ifndef __EMSCRIPTEN__
  // Makes the clips not yet made ahead of play. The browser has no threads: there each clip is
  // made when first heard.
  std::jthread _maker;  // last: stopped and joined before the rest goes
#endif
};

}  // namespace engine
