// The engine's share of a frame full of sounds: 32 playing sources moved on
// by the audio system, with and without every source's volume set once (what
// a master-volume change comes down to at the engine level).
//
//   build-*/bin/bench_audio

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"

namespace bench {

using namespace engine;

class AudioFrame {
 public:
  explicit AudioFrame(int count) {
    for (int i = 0; i < count; ++i) {
      auto& source = world.CreateNode("sound" + std::to_string(i)).AddComponent<AudioSource>();
      source.SetClip(AudioClips::kChime);
      source.SetLoop(true);
      source.Play();
      sources.push_back(&source);
    }
    world.Step(1.0f / 60.0f);
  }

  World world;
  std::vector<AudioSource*> sources;
};

void BM_FrameWith32PlayingSources(benchmark::State& state) {
  AudioFrame frame(32);
  for (auto _ : state) frame.world.Step(1.0f / 60.0f);
  state.counters["playing"] = static_cast<double>(frame.world.GetSystem<AudioSystem>().ActiveSourceCount());
}
BENCHMARK(BM_FrameWith32PlayingSources);

void BM_FrameWith32PlayingSourcesAndAVolumeChange(benchmark::State& state) {
  AudioFrame frame(32);
  float volume = 0.5f;
  for (auto _ : state) {
    volume = 1.5f - volume;
    for (AudioSource* source : frame.sources) source->SetVolume(volume);
    frame.world.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_FrameWith32PlayingSourcesAndAVolumeChange);

void BM_EmptyFrame(benchmark::State& state) {
  AudioFrame frame(0);
  for (auto _ : state) frame.world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace bench
