#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

// Where sound goes: a real device, or nowhere (tests, replays, --mute).
enum class AudioOutput { Headless, Device };

// The output side of playback. The audio system keeps the playback state of
// every source itself (position, pause, loop, end) from the frame time, so
// both outputs behave alike; a backend only makes the sound heard, one voice
// per playing source.
class AudioBackend {
 public:
  static constexpr int kNoVoice = -1;

  virtual ~AudioBackend() = default;

  [[nodiscard]] virtual AudioOutput Kind() const = 0;
  // Starts the clip from its beginning at gain 0..1; the voice the other calls name,
  // or kNoVoice when nothing could be started (playback then goes on silently).
  virtual int StartVoice(const std::shared_ptr<const AudioClip>& clip, bool loop, float gain) = 0;
  virtual void StopVoice(int voice) = 0;
  virtual void PauseVoice(int voice) = 0;
  virtual void ResumeVoice(int voice) = 0;
  virtual void SetVoiceGain(int voice, float gain) = 0;
  virtual void SetVoiceLoop(int voice, bool loop) = 0;
  // The source's playback came round to the start of its looping clip.
  virtual void VoiceLooped(int /*voice*/) {}
  // Voices started and not yet stopped.
  [[nodiscard]] virtual size_t VoiceCount() const = 0;
};

// Plays nothing: playback is pure bookkeeping, advanced by the frame time. It
// keeps a record of what was heard, so tests and tools can check which sounds a
// piece of play made: how often each clip was started, and the gain, loop and
// pause of every voice still going.
class HeadlessAudioBackend final : public AudioBackend {
 public:
  struct VoiceState {
    std::string clip;
    bool loop = false;
    float gain = 0.0f;
    bool paused = false;
  };

  [[nodiscard]] AudioOutput Kind() const override { return AudioOutput::Headless; }
  int StartVoice(const std::shared_ptr<const AudioClip>& clip, bool loop, float gain) override;
  void StopVoice(int voice) override;
  void PauseVoice(int voice) override;
  void ResumeVoice(int voice) override;
  void SetVoiceGain(int voice, float gain) override;
  void SetVoiceLoop(int voice, bool loop) override;
  [[nodiscard]] size_t VoiceCount() const override { return _voices.size(); }

  // Times a clip of this name was started since the record was last cleared.
  [[nodiscard]] int StartCount(std::string_view clip) const;
  // Every start since the record was last cleared, by clip name.
  [[nodiscard]] const std::map<std::string, int, std::less<>>& StartCounts() const {
    return _starts;
  }
  void ClearRecord() { _starts.clear(); }
  // The voices started and not yet stopped.
  [[nodiscard]] const std::map<int, VoiceState>& Voices() const { return _voices; }
  // The voice still going with this clip (the most recent one), or nullptr.
  [[nodiscard]] const VoiceState* VoiceOf(std::string_view clip) const;

 private:
  int _nextVoice = 0;
  std::map<int, VoiceState> _voices;
  std::map<std::string, int, std::less<>> _starts;
};

}  // namespace engine
