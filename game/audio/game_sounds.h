#pragma once

#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace game {

// Plays a short sound of play (one of engine::AudioClips) through the stream pool, in the
// Default group. Without the audio services (a tool or a test that runs without them) nothing
// sounds and nothing is logged. A clip already started in this frame is not started again:
// five clothes swallowed at once are one gulp, not one five times as loud.
void PlaySound(std::string_view clip);

// Starts the music loop in the Music group when the scene starts. The stream outlives the
// scene (the pool keeps it), so opening the scene again finds the music playing and leaves it.
class GameMusic final : public engine::Component {
 public:
  static constexpr std::string_view kStreamID = "music";

  void Reflect(engine::Fields& f) override;
  void Start() override;

 private:
  std::string clip{"music"};
  float volume = 1.0f;
};

}  // namespace game
