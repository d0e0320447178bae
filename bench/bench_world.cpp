// What players feel of the world itself: building a level-sized template
// (restart time) and the frame cost of many idle components.
//
//   build-*/bin/bench_world

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"

namespace bench {

using namespace engine;

// Measures parsing a 300-node template, instantiating it with and without the cost of destroying
// the copy, and stepping a world of idle components. The template is JSON text built by PartJson
// and MachineJson, whose field names have to match those the components give in Reflect. Machine()
// parses it once and shares the result between the instantiation benchmarks, so parsing is not
// part of their time.
enum class SpinAxis { X, Y, Z };
ENGINE_ENUM(SpinAxis, X, Y, Z)

// Two components shaped like the game's: a handful of plain fields and a reference each.
class Spinner : public Component {
 public:
  float speed = 90.0f;
  SpinAxis axis = SpinAxis::Y;
  bool local = true;
  Vec3 offset{0.0f};
  Color tint;
  Ref<Node> pivot;

  // These strings are the keys PartJson writes under "fields"; rename one here and the JSON has to
  // follow.
  void Reflect(Fields& f) override {
    f("speed", speed);
    f("axis", axis);
    f("local", local);
    f("offset", offset);
    f("tint", tint);
    f("pivot", pivot);
  }
};

class Body : public Component {
 public:
  float mass = 1.0f;
  Vec3 size{1.0f};
  Quat tilt = kIdentity;
  std::string material = "Plastic";
  int group = 0;
  // The JSON gives this as a node path, "Group3/Part5" for instance, which names the very part the
  // body sits on, so it refers to the Spinner beside it.
  Ref<Spinner> driver;

  void Reflect(Fields& f) override {
    f("mass", mass);
    f("size", size);
    f("tilt", tilt);
    f("material", material);
    f("group", group);
    f("driver", driver);
  }
};

// Does nothing every frame: what is left is the frame loop's own cost.
class Idle : public Component {
 public:
  void Update() override {}
};

}  // namespace bench

// Registration stands outside the namespace and uses qualified names, while the JSON names the
// types without the namespace, as "Spinner" and "Body".
ENGINE_REGISTER_COMPONENT(bench::Spinner)
ENGINE_REGISTER_COMPONENT(bench::Body)
ENGINE_REGISTER_COMPONENT(bench::Idle)

namespace bench {
namespace {

constexpr int kGroups = 23;
constexpr int kPartsPerGroup = 12;  // 1 root + 23 groups + 276 parts = 300 nodes

// Doubled braces come out as single JSON braces; {0} is the group, {1} the part and {2} ten times
// the part. Group 3, part 5 gives "Part5" at x = 5 with speed 50, pivot "Group3" and driver
// "Group3/Part5".
std::string PartJson(int group, int part) {
  return fmt::format(
      R"({{"name": "Part{1}", "position": [{1}, 0, 0], "rotation": [0, {2}, 0],
           "components": [
             {{"type": "Spinner", "fields": {{"speed": {2}, "axis": "Z", "local": false,
               "offset": [0, 0.5, 0], "tint": "#FF8800FF", "pivot": "Group{0}"}}}},
             {{"type": "Body", "fields": {{"mass": 2.5, "size": [1, 2, 1], "tilt": [0, 0, 15],
               "material": "Rubber", "group": {0}, "driver": "Group{0}/Part{1}"}}}}]}})",
      group, part, 10 * part);
}

// A 300-node machine: groups of parts, every part with a spinner and a body.
std::string MachineJson() {
  std::string groups;
  for (int g = 0; g < kGroups; ++g) {
    std::string parts;
    // The comma goes before every part but the first, since JSON allows no trailing one.
    for (int p = 0; p < kPartsPerGroup; ++p) parts += (p ? "," : "") + PartJson(g, p);
    groups += fmt::format(
        R"({}{{"name": "Group{}", "position": [0, {}, 0],
             "components": [{{"type": "Spinner", "fields": {{"pivot": "."}}}}],
             "children": [{}]}})",
        g ? "," : "", g, g, parts);
  }
  return fmt::format(R"({{"name": "Machine", "children": [{}]}})", groups);
}

// Parses on the first call and hands out the same template afterwards. A parse failure prints its
// error and aborts, because the benchmarks that call this have nothing to measure without it.
std::shared_ptr<const Template> Machine() {
  static std::shared_ptr<const Template> machine = [] {
    auto parsed = Template::Parse(MachineJson(), "bench/machine.json");
    if (!parsed) {
      std::fprintf(stderr, "%s\n", parsed.error().c_str());
      std::abort();
    }
    return parsed.value();
  }();
  return machine;
}

// Counts the node itself plus its whole subtree: for the machine, 1 + 23 * (1 + 12) = 300.
size_t CountNodes(const Node& node) {
  size_t count = 1;
  for (size_t i = 0; i < node.ChildCount(); ++i) count += CountNodes(*node.Child(i));
  return count;
}

void BM_InstantiateTemplate300(benchmark::State& state) {
  auto machine = Machine();
  World world;
  for (auto _ : state) {
    Node& copy = Instantiate(world, *machine);
    benchmark::DoNotOptimize(&copy);
    // Tear-down is untimed here but has to happen each iteration, or copies would pile up in the
    // world. The reference is dead after it.
    state.PauseTiming();
    world.DestroyImmediate(copy);
    world.Step(0.0f);  // frees what was destroyed
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(CountNodes(machine->Prototype()));
}
BENCHMARK(BM_InstantiateTemplate300)->Unit(benchmark::kMicrosecond);

// Same work as above with destruction and freeing inside the timing, which is nearer to what a
// restart costs.
void BM_InstantiateAndDestroyTemplate300(benchmark::State& state) {
  auto machine = Machine();
  World world;
  for (auto _ : state) {
    Node& copy = Instantiate(world, *machine);
    world.DestroyImmediate(copy);
    world.Step(0.0f);
  }
}
BENCHMARK(BM_InstantiateAndDestroyTemplate300)->Unit(benchmark::kMicrosecond);

void BM_ParseTemplate300(benchmark::State& state) {
  // The text is built once, outside the timing; each parsed result is released at the end of its
  // iteration, inside it.
  std::string json = MachineJson();
  for (auto _ : state) {
    auto parsed = Template::Parse(json, "bench/machine.json");
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseTemplate300)->Unit(benchmark::kMicrosecond);

void BM_StepIdleComponents(benchmark::State& state) {
  World world;
  for (int64_t i = 0; i < state.range(0); ++i) world.CreateNode("Idle").AddComponent<Idle>();
  world.Step(1.0f / 60.0f);  // every component has started
  for (auto _ : state) world.Step(1.0f / 60.0f);
  // Counts one item per component per step, so the rate reads as component updates per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepIdleComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
