// Float tweens, ours beside tweeny: making 64,000 of them, one update of 64,000
// running ones, and heap allocations per tween made once the pools are warm. The
// "against_tweeny" run alternates one update of each in every iteration and reports
// our time over theirs as "ratio".
//
//   cmake --build build-rel --target bench_tween && build-rel/bin/bench_tween

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <chrono>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "tests/support/allocation_counter.h"

using engine::test::AllocationCount;

namespace {

// Each benchmark works on a vector of floats or of tweeny tweens that is filled once and never
// grows while tweens run. Ours live in a World's TweenSystem and write through pointers into the
// vector; tweeny's are plain values stepped by hand. The create pair clears its tweens between
// iterations with the clock paused, while the update runs build everything first and time only the
// stepping.
constexpr int kTweens = 64000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLong = 1.0e6f;  // seconds: nothing finishes while we measure

// Each tween's getter and setter hold the raw address of one element, so the vector must not be
// resized or destroyed while those tweens can still be stepped.
void MakeOurs(std::vector<float>& values, float duration) {
  for (float& value : values) {
    float* target = &value;
    engine::Tweens::To([target] { return *target; }, [target](float v) { *target = v; }, 1.0f,
                       duration);
  }
}

void OursCreate(benchmark::State& state) {
  engine::World world;
  auto& system = world.GetSystem<engine::TweenSystem>();
  std::vector<float> values(kTweens, 0.0f);
  MakeOurs(values, kLong);  // warm the pool up once
  system.KillAll();
  long allocations = 0;
  for (auto _ : state) {
    // The count is read on both sides of MakeOurs alone, so allocations made by KillAll stay out
    // of the figure.
    long before = AllocationCount();
    MakeOurs(values, kLong);
    allocations += AllocationCount() - before;
    state.PauseTiming();
    system.KillAll();
    state.ResumeTiming();
  }
  // Averages over every tween made: 128,000 allocations in 2 iterations of 64,000 tweens give 1.0.
  state.counters["allocs_per_tween"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kTweens);
  state.SetItemsProcessed(state.iterations() * kTweens);
}

using TweenyFloat = tweeny::tween<float>;

TweenyFloat MakeTweeny() {
  // At 16 units a step this lasts 62.5 million steps, so no tween reaches its end during a run.
  return tweeny::from(0.0f).to(1.0f).during(1000000000).via(tweeny::easing::quadraticOut);
}

void TweenyCreate(benchmark::State& state) {
  std::vector<TweenyFloat> tweens;
  // Without this, push_back would regrow the vector inside the timed loop and its allocations
  // would count against tweeny. clear() keeps the capacity for the next iteration.
  tweens.reserve(kTweens);
  long allocations = 0;
  for (auto _ : state) {
    long before = AllocationCount();
    for (int i = 0; i < kTweens; ++i) tweens.push_back(MakeTweeny());
    allocations += AllocationCount() - before;
    state.PauseTiming();
    tweens.clear();
    state.ResumeTiming();
  }
  state.counters["allocs_per_tween"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kTweens);
  state.SetItemsProcessed(state.iterations() * kTweens);
}

void OursUpdate(benchmark::State& state) {
  engine::World world;
  world.GetSystem<engine::TweenSystem>();
  std::vector<float> values(kTweens, 0.0f);
  MakeOurs(values, kLong);
  world.Step(kFrame);  // every tween has started
  // Read after the first step, so creation and start-up work are not counted per frame.
  long before = AllocationCount();
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kTweens);
}

void TweenyUpdate(benchmark::State& state) {
  std::vector<TweenyFloat> tweens;
  tweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) tweens.push_back(MakeTweeny());
  std::vector<float> values(kTweens, 0.0f);
  for (auto _ : state) {
    // Storing each result gives tweeny the same write per tween that our setter does.
    for (size_t i = 0; i < tweens.size(); ++i) values[i] = tweens[i].step(16);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}

// Both updates run back to back in each iteration, so a change in machine speed tends to touch
// both sums and disturb the ratio less than two separate runs would.
void UpdateAgainstTweeny(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  engine::World world;
  world.GetSystem<engine::TweenSystem>();
  std::vector<float> ours(kTweens, 0.0f);
  MakeOurs(ours, kLong);
  world.Step(kFrame);
  std::vector<TweenyFloat> tweens;
  tweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) tweens.push_back(MakeTweeny());
  std::vector<float> theirs(kTweens, 0.0f);
  double oursSeconds = 0.0;
  double theirSeconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    world.Step(kFrame);
    benchmark::DoNotOptimize(ours.data());
    const Clock::time_point middle = Clock::now();
    for (size_t i = 0; i < tweens.size(); ++i) theirs[i] = tweens[i].step(16);
    benchmark::DoNotOptimize(theirs.data());
    const Clock::time_point end = Clock::now();
    const double o = std::chrono::duration<double>(middle - start).count();
    oursSeconds += o;
    theirSeconds += std::chrono::duration<double>(end - middle).count();
    // UseManualTime makes this the iteration's reported time, so the benchmark's own time column
    // shows our half only; tweeny's half appears just in the counters.
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = oursSeconds / n * 1e6;
  state.counters["tweeny_us"] = theirSeconds / n * 1e6;
  // Below 1 means ours is faster: 0.3 s against 0.6 s gives 0.5.
  state.counters["ratio"] = oursSeconds / theirSeconds;
}

}  // namespace

BENCHMARK(OursCreate)->Name("Create64kFloatTweens/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(TweenyCreate)->Name("Create64kFloatTweens/tweeny")->Unit(benchmark::kMicrosecond);
BENCHMARK(OursUpdate)->Name("Update64kFloatTweens/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(TweenyUpdate)->Name("Update64kFloatTweens/tweeny")->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateAgainstTweeny)
    ->Name("Update64kFloatTweens/against_tweeny")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
