// The engine's share of a frame full of sounds: 32 playing sources moved on
// by the audio system, with and without every source's volume set once (what
// a master-volume change comes down to at the engine level).
//
// With the framework's audio in the build, the same frame through pooled streams: 32 looping
// streams from the stream pool, and one change of the master volume, which every stream turns
// into its source's volume and the settings service writes to the preferences store.
//
//   build-*/bin/bench_audio

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#ifdef WASHER_BENCH_STREAMS
#include <memory>

#include "engine/prefs/prefs.h"
#include "framework/audio/audio.h"
#include "framework/data/data_manager.h"
#include "framework/plinth_settings.h"
#include "framework/time_manager.h"
#endif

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
  state.counters["playing"] =
      static_cast<double>(frame.world.GetSystem<AudioSystem>().ActiveSourceCount());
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

#ifdef WASHER_BENCH_STREAMS

// The services the streams need, made in boot's order, and 32 looping pooled streams.
class StreamFrame {
 public:
  explicit StreamFrame(int count) {
    Plinth::PlinthSettings::SetInstance(std::make_shared<Plinth::PlinthSettings>());
    SetPrefsStore(nullptr);
    world.CreateNode("TimeManager").AddComponent<Plinth::TimeManager>();
    world.CreateNode("DataManager").AddComponent<Plinth::DataManager>();
    world.CreateNode("AudioGroupManager").AddComponent<Plinth::AudioGroupManager>();
    master = &world.CreateNode("AudioSettingsManager").AddComponent<Plinth::AudioSettingsManager>();
    world.CreateNode("AudioStreamManager").AddComponent<Plinth::AudioStreamManager>();
    auto clip = AudioClips::Find(AudioClips::kChime);
    for (int i = 0; i < count; ++i) Plinth::AudioStream::Play(clip, {.loop = true});
    world.Step(1.0f / 60.0f);
  }

  World world;
  Plinth::AudioSettingsManager* master = nullptr;
};

void BM_FrameWith32PooledStreams(benchmark::State& state) {
  StreamFrame frame(32);
  for (auto _ : state) frame.world.Step(1.0f / 60.0f);
  state.counters["playing"] =
      static_cast<double>(frame.world.GetSystem<AudioSystem>().ActiveSourceCount());
}
BENCHMARK(BM_FrameWith32PooledStreams);

void BM_FrameWith32PooledStreamsAndAMasterVolumeChange(benchmark::State& state) {
  StreamFrame frame(32);
  float volume = 0.5f;
  for (auto _ : state) {
    volume = 1.5f - volume;
    Plinth::AudioContainerExtensions::SetVolume(frame.master, volume);
    frame.world.Step(1.0f / 60.0f);
  }
  state.counters["playing"] =
      static_cast<double>(frame.world.GetSystem<AudioSystem>().ActiveSourceCount());
}
BENCHMARK(BM_FrameWith32PooledStreamsAndAMasterVolumeChange);

#endif  // WASHER_BENCH_STREAMS

}  // namespace bench
