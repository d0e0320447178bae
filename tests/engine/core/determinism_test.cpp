// The same seed and the same frames give the same world: a small busy scene run twice.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "tests/support/bit_hasher.h"

namespace engine {
namespace {

using Hasher = test::BitHasher;

struct SceneStats {
  int spawned = 0;
  int destroyed = 0;
  int toggles = 0;
  int fixedSteps = 0;
  Hasher events;  // the order in which things happened
};

// Drifts about, picks new headings after random waits, and now and then
// spawns a short-lived copy of itself.
class Drifter : public Component {
 public:
  explicit Drifter(SceneStats* stats) : _stats(stats) {}

  void OnEnable() override { StartRoutine(Wander()); }
  void FixedUpdate() override {
    ++_stats->fixedSteps;
    GetNode().Translate(_velocity * GetTime().Delta());
  }
  void Update() override { GetNode().SetLocalEulerAngles({0, GetTime().Elapsed() * 90.0f, 0}); }
  void OnDestroy() override {
    ++_stats->destroyed;
    _stats->events.Add("gone " + GetNode().Name());
  }

 private:
  Routine Wander() {
    for (;;) {
      co_await Seconds(Random::Range(0.05f, 0.3f));
      _velocity = {Random::Range(-1.0f, 1.0f), 0.0f, Random::Range(-1.0f, 1.0f)};
      _stats->events.Add(GetNode().Name());
      _stats->events.Add(_velocity.x);
      if (Random::Range(0, 4) == 0 && GetWorld().RootCount() < 30) co_await Spawn();
    }
  }

  Routine Spawn() {
    World& world = GetWorld();
    Node& child = world.CreateNode("spawn" + std::to_string(_stats->spawned++));
    child.SetPosition(GetNode().Position());
    child.AddComponent<Drifter>(_stats);
    world.Destroy(child, Random::Range(0.2f, 1.5f));
    _stats->events.Add("spawned " + child.Name());
    co_await NextFrame();
  }

  SceneStats* _stats;
  Vec3 _velocity{0.0f};
};

// Switches a node off and on at random moments, stopping and restarting its routines.
class Blinker : public Component {
 public:
  Blinker(SceneStats* stats, Node* target) : _stats(stats), _target(target) {}
  void Start() override { StartRoutine(Blink()); }

 private:
  Routine Blink() {
    for (;;) {
      float wait = Random::Range(0.1f, 0.4f);
      int frames = 0;
      co_await Until([&frames, wait, this] {
        return static_cast<float>(++frames) * GetTime().Delta() >= wait;
      });
      if (_target) {
        _target->SetActive(!_target->ActiveSelf());
        ++_stats->toggles;
        _stats->events.Add(_target->ActiveSelf() ? "on" : "off");
      }
    }
  }

  SceneStats* _stats;
  Ref<Node> _target;
};

void HashTree(const Node& node, Hasher& hash) {
  hash.Add(node.Name());
  hash.Add(uint64_t{node.ActiveSelf()});
  hash.Add(node.Position().x);
  hash.Add(node.Position().y);
  hash.Add(node.Position().z);
  hash.Add(node.EulerAngles().y);
  hash.Add(uint64_t{node.ComponentCount()});
  for (const Node* child : node.Children()) HashTree(*child, hash);
}

struct RunResult {
  uint64_t stateHash;
  uint64_t eventHash;
  SceneStats stats;
};

RunResult RunScene(uint32_t seed) {
  Random::Seed(seed);
  SceneStats stats;
  World world;
  for (int i = 0; i < 4; ++i) {
    Node& node = world.CreateNode("drifter" + std::to_string(i));
    node.SetPosition({static_cast<float>(i), 0.0f, 0.0f});
    node.AddComponent<Drifter>(&stats);
  }
  Node& rig = world.CreateNode("rig");
  Node& arm = world.CreateNode("arm", &rig);
  arm.AddComponent<Drifter>(&stats);
  rig.AddComponent<Blinker>(&stats, &arm);

  const float frameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.05f, 1.0f / 60.0f};
  for (int frame = 0; frame < 600; ++frame) world.Step(frameTimes[frame % 4]);

  Hasher state;
  for (const Node* root : world.Roots()) HashTree(*root, state);
  state.Add(uint64_t{Random::NextBits()});
  return {state.Value(), stats.events.Value(), stats};
}

TEST(DeterminismTest, SameSeedGivesTheSameWorld) {
  RunResult first = RunScene(20240611);
  RunResult second = RunScene(20240611);
  // The scene did enough for the comparison to mean something.
  EXPECT_GT(first.stats.spawned, 5);
  EXPECT_GT(first.stats.destroyed, 5);
  EXPECT_GT(first.stats.toggles, 5);
  EXPECT_GT(first.stats.fixedSteps, 1000);

  EXPECT_EQ(first.stateHash, second.stateHash);
  EXPECT_EQ(first.eventHash, second.eventHash);
  EXPECT_EQ(first.stats.spawned, second.stats.spawned);
  EXPECT_EQ(first.stats.destroyed, second.stats.destroyed);
  EXPECT_EQ(first.stats.toggles, second.stats.toggles);
}

TEST(DeterminismTest, AnotherSeedGivesAnotherWorld) {
  EXPECT_NE(RunScene(1).stateHash, RunScene(2).stateHash);
}

}  // namespace
}  // namespace engine
