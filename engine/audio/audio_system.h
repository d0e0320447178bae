#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource;

// The audio of one world: the output in use and the sources that are playing
// or paused. At the start of every frame it moves playback on by the frame's
// unscaled time, so a sound ends exactly when its length has passed.
class AudioSystem final : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  void OnPhase(FramePhase phase) override;

  // Switches output; what is playing stops. Device opens the sound card
  // through SDL2_mixer; if that fails, one error line is logged and the
  // headless output is used. Returns the output now in use.
  AudioOutput SetOutput(AudioOutput output);
  [[nodiscard]] AudioOutput Output() const { return _backend->Kind(); }
  [[nodiscard]] AudioBackend& Backend() { return *_backend; }

  // Sources playing or paused.
  [[nodiscard]] size_t ActiveSourceCount() const { return _active.size(); }
  void StopAll();

 private:
  friend class AudioSource;

  void Attach(AudioSource& source);
  void Detach(AudioSource& source);

  std::unique_ptr<AudioBackend> _backend;
  std::vector<AudioSource*> _active;
};

}  // namespace engine
