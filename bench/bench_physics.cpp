// One fixed step of a level-sized world: 300 fixed 3D colliders (floor tiles,
// clothes, gem triggers, obstacles), 40 dynamic 3D props resting and tumbling
// on them, and the machine, a 2D body on a 50-segment ground line carrying a
// kinematic 3D box. The machine hops and flips every 40 steps, so contacts
// begin and end while it is measured. Target: under 0.3 ms per step.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics3d/physics3d.h"

namespace {

using namespace engine;

// Times the fixed step of a generated level with 2D physics, 3D physics or both, and separately a
// sphere query over the full level. The two switches choose what BuildLevel creates; RunSteps then
// steps the world untimed until it settles and times one World::Step per iteration. The machine
// exists only with 2D on and gets its 3D body only with both on, so neither single run contains
// that kinematic box. Callers fill the switches by position, 2D first, so swapping the fields
// would silently swap the benchmarks.
struct Level {
  bool with2D = true;
  bool with3D = true;
};

// Repeats a 40-step cycle: a hop with one full turn over the first 25 steps, then 15 steps in
// which the rotation is left to the physics. _body has to be set before the world first steps,
// because FixedUpdate uses it from step 0; BuildLevel assigns it as it adds the component.
class Machine final : public Component {
 public:
  void FixedUpdate() override {
    if (_step % 40 == 0) {
      _body->SetVelocity({0.0f, 6.0f});
      _flipFrom = _body->Rotation();
    }
    int flip = _step % 40;
    // Each angle is measured from the one saved at the hop, not from the current one, so contacts
    // during the flip cannot add up to drift. With flip + 1 the turn completes on its last step:
    // flip 0 asks for -14.4 degrees, flip 24 for exactly -360.
    if (flip < 25) _body->MoveRotation(_flipFrom - 360.0f * static_cast<float>(flip + 1) / 25.0f);
    ++_step;
  }
  Rigidbody2D* _body = nullptr;
  float _flipFrom = 0.0f;
  int _step = 0;
};

void BuildLevel(World& world, const Level& level) {
  // The fixed seed gives repeated runs the same layout. Clothes and props draw from one sequence
  // in that order, so changing the number of clothes also moves the props and makes figures
  // incomparable with earlier ones.
  Random::Seed(7);
  Node& root = world.CreateNode("Level");
  if (level.with3D) {
    Node& floor = world.CreateNode("Floor", &root);
    for (int i = 0; i < 100; ++i) {
      Node& tile = world.CreateNode("tile", &floor);
      // The spacing equals the tile width of 3, so neighbours meet without gaps or overlap.
      tile.SetPosition({static_cast<float>(i) * 3.0f, -0.5f, 0.0f});
      tile.AddComponent<BoxCollider>().SetSize({3.0f, 1.0f, 6.0f});
    }
    Node& clothes = world.CreateNode("Clothes", &root);
    for (int i = 0; i < 100; ++i) {
      Node& cloth = world.CreateNode("cloth", &clothes);
      cloth.SetLayer(9);
      cloth.SetPosition({static_cast<float>(i) * 3.0f + 1.0f, 0.25f, Random::Range(-2.0f, 2.0f)});
      cloth.AddComponent<BoxCollider>().SetSize({0.6f, 0.2f, 0.6f});
    }
    Node& gems = world.CreateNode("Gems", &root);
    for (int i = 0; i < 60; ++i) {
      Node& gem = world.CreateNode("gem", &gems);
      gem.SetPosition({static_cast<float>(i) * 5.0f + 2.0f, 1.5f, 0.0f});
      auto& sphere = gem.AddComponent<SphereCollider>();
      sphere.SetRadius(0.4f);
      sphere.SetTrigger(true);
    }
    Node& obstacles = world.CreateNode("Obstacles", &root);
    for (int i = 0; i < 40; ++i) {
      Node& saw = world.CreateNode("saw", &obstacles);
      saw.SetLayer(11);
      saw.SetPosition({static_cast<float>(i) * 7.5f + 4.0f, 0.75f, 0.0f});
      saw.AddComponent<BoxCollider>().SetSize({0.5f, 1.5f, 0.5f});
    }
    Node& props = world.CreateNode("Props", &root);
    for (int i = 0; i < 40; ++i) {
      Node& prop = world.CreateNode("prop", &props);
      prop.SetPosition(
          {Random::Range(0.0f, 60.0f), Random::Range(1.0f, 6.0f), Random::Range(-2.0f, 2.0f)});
      prop.SetEulerAngles({Random::Range(0.0f, 90.0f), Random::Range(0.0f, 90.0f), 0.0f});
      prop.AddComponent<Rigidbody>();
      if (i % 2 == 0) {
        prop.AddComponent<BoxCollider>().SetSize({0.6f, 0.3f, 0.6f});
      } else {
        prop.AddComponent<SphereCollider>().SetRadius(0.3f);
      }
    }
  }
  if (level.with2D) {
    Node& ground = world.CreateNode("Ground", &root);
    std::vector<Vec2> line;
    // 51 points make 50 segments, from x = -10 to x = 290. Heights run 0, 0.2, 0.4, 0.6 and drop
    // back to 0, so the machine meets slopes as well as level changes.
    for (int i = 0; i <= 50; ++i)
      line.push_back({static_cast<float>(i) * 6.0f - 10.0f, static_cast<float>(i % 4) * 0.2f});
    ground.AddComponent<EdgeCollider2D>().SetPoints(line);
    Node& machine = world.CreateNode("machine");
    machine.SetTag("Player");
    machine.SetPosition({1.0f, 1.5f, 0.0f});
    auto& body = machine.AddComponent<Rigidbody2D>();
    machine.AddComponent<BoxCollider2D>();
    if (level.with3D) {
      machine.AddComponent<Rigidbody>().SetKinematic(true);
      machine.AddComponent<BoxCollider>();
    }
    machine.AddComponent<Machine>()._body = &body;
  }
}

void RunSteps(benchmark::State& state, const Level& level) {
  World world;
  BuildLevel(world, level);
  for (int i = 0; i < 150; ++i) world.Step(Time::kFixedDelta);  // props land and settle
  // The warm-up ends 30 steps into the machine's cycle, so the next hop comes ten steps into the
  // timing.
  for (auto _ : state) world.Step(Time::kFixedDelta);           // one frame = one fixed step
  if (Physics* physics = world.FindSystem<Physics>()) {
    state.counters["objects3d"] = static_cast<double>(physics->ObjectCount());
  }
}

void BM_LevelFixedStep(benchmark::State& state) {
  RunSteps(state, {true, true});
}
void BM_Physics3DOnlyStep(benchmark::State& state) {
  RunSteps(state, {false, true});
}
void BM_Physics2DOnlyStep(benchmark::State& state) {
  RunSteps(state, {true, false});
}

// The vacuum's query: once a frame, a ball ahead of the machine on two layers.
void BM_OverlapSphere(benchmark::State& state) {
  World world;
  BuildLevel(world, {true, true});
  for (int i = 0; i < 10; ++i) world.Step(Time::kFixedDelta);
  Physics& physics = Physics::Of(world);
  std::vector<Collider*> found;
  float x = 0.0f;
  for (auto _ : state) {
    // The mask takes clothes (layer 9) and saws (layer 11); floor, gems and props are never given
    // either layer. The vector is reused between queries.
    physics.OverlapSphere({x, 0.5f, 0.0f}, 1.0f, (1 << 9) | (1 << 11), found);
    benchmark::DoNotOptimize(found.data());
    // Moves 0.2 per query and wraps past 290, about 1,450 queries a sweep, so the average covers
    // the whole level rather than one spot.
    x = x > 290.0f ? 0.0f : x + 0.2f;
  }
}

BENCHMARK(BM_LevelFixedStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Physics3DOnlyStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Physics2DOnlyStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

}  // namespace
