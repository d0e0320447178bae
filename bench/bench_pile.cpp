// Piles of overlapping 3D props: N copies of the books prop placed on one spot (each a
// fixed trigger and three kinematic books, as a level holds them until one is swallowed),
// and N loose books dropped into one another (stacks that fell apart). One iteration builds
// the pile on a floor, runs 120 fixed steps (2 s) and throws the world away. Counters:
// msPerStep, firstStepMs (the step that works out how the placed pile lies), and peakMB, the most
// heap in use above what was in use before the pile was built (sampled after every step). Target:
// time and memory grow no faster than the pile.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"

namespace {

using namespace engine;

constexpr int kSteps = 120;
constexpr int kObstacleLayer = 11;

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void MakeFloor(World& world) {
  Node& floor = world.CreateNode("floor");
  floor.SetPosition({0.0f, -0.5f, 0.0f});
  floor.AddComponent<BoxCollider>().SetSize({60.0f, 1.0f, 6.0f});
}

// The books prop: a trigger on the obstacle layer, and three kinematic books stacked above it.
void MakeBooks(World& world, const Vec3& at) {
  Node& books = world.CreateNode("Books");
  books.SetLayer(kObstacleLayer);
  books.SetPosition(at);
  auto& trigger = books.AddComponent<BoxCollider>();
  trigger.SetTrigger(true);
  trigger.SetSize({0.9f, 0.9f, 0.7f});
  trigger.SetCenter({0.0f, 0.45f, 0.0f});
  const float heights[] = {0.12f, 0.36f, 0.6f};
  for (float height : heights) {
    Node& book = world.CreateNode("Book", &books);
    book.SetLocalPosition({0.0f, height, 0.0f});
    book.SetLocalScale({0.8f, 0.22f, 0.6f});
    auto& body = book.AddComponent<Rigidbody>();
    body.SetKinematic(true);
    body.SetUseGravity(false);
    body.SetMass(0.3f);
    book.AddComponent<BoxCollider>();
  }
}

void MakeLooseBook(World& world, const Vec3& at) {
  Node& book = world.CreateNode("Book");
  book.SetPosition(at);
  book.SetLocalScale({0.8f, 0.22f, 0.6f});
  book.AddComponent<Rigidbody>().SetMass(0.3f);
  book.AddComponent<BoxCollider>();
}

template <class Build>
void RunPile(benchmark::State& state, Build build) {
  const int count = static_cast<int>(state.range(0));
  double seconds = 0.0;
  double first = 0.0;
  size_t peak = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto world = std::make_unique<World>();
    Physics& physics = Physics::Of(*world);
    physics.SetLayersCollide(kObstacleLayer, kObstacleLayer, false);  // as the game has it
    MakeFloor(*world);
    for (int i = 0; i < count; ++i) build(*world, i);
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
      world->Step(Time::kFixedDelta);
      if (step == 0) {
        first += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      peak = std::max(peak, HeapInUse() - std::min(HeapInUse(), before));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    world.reset();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["msPerStep"] = seconds * 1000.0 / (iterations * kSteps);
  state.counters["firstStepMs"] = first * 1000.0 / iterations;
  state.counters["peakMB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void BM_BooksPropsOnOneSpot(benchmark::State& state) {
  RunPile(state, [](World& world, int) { MakeBooks(world, {0.0f, 0.0f, 0.0f}); });
}

void BM_LooseBooksDroppedIntoOneAnother(benchmark::State& state) {
  // A column a little wider than one book: every book starts inside several others.
  RunPile(state, [](World& world, int i) {
    const float x = 0.05f * static_cast<float>(i % 5);
    const float y = 0.2f + 0.05f * static_cast<float>(i);
    MakeLooseBook(world, {x, y, 0.0f});
  });
}

BENCHMARK(BM_BooksPropsOnOneSpot)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooseBooksDroppedIntoOneAnother)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
