#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/audio/audio.h"

namespace Plinth::test {

// A silent clip of this many seconds under a name of its own.
std::shared_ptr<const engine::AudioClip> Clip(std::string_view name, double seconds);

// Every test starts with fresh settings, an empty in-memory preferences store and a quiet log,
// and a world with the services the audio needs, made in boot's order: time, data, audio
// groups, audio settings, audio streams.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest();
  ~AudioTest() override;

  // A new world with the services; the preferences store stays (as on a restart).
  void Restart();
  // Steps n frames of 1/60 s.
  void Step(int frames = 1);

  AudioGroupManager& Groups() const;
  AudioSettingsManager& Master() const;
  AudioStreamManager& Streams() const;
  [[nodiscard]] AudioSettingsLayer& MasterLayer() const;
  [[nodiscard]] AudioGroup& Music() const;
  [[nodiscard]] AudioGroup& Default() const;
  [[nodiscard]] Pool& StreamPool() const;

  engine::LogCapture _log;
  std::unique_ptr<engine::World> _world;
};

// The concrete stream behind an interface pointer.
AudioStream& Concrete(IAudioStream* stream);

}  // namespace Plinth::test
