// A fixed scenario of both physics worlds and tweens, hashed and compared with
// the hash stored beside this file, so drift between commits, compilers or
// library versions shows (the in-process determinism tests cannot see it).
//
// When a change is meant to alter the scenario's outcome, refresh the stored
// hash with one line from the build folder's parent:
//   WASHER_REFRESH_GOLDEN=1 build/bin/test_engine_physics3d --gtest_filter='GoldenScenario*'
// and commit fixtures/golden_scenario.hash with the change, saying why it moved.
// WebAssembly's floating point comes out differently from x86-64's (its libm, its code
// generation), so the web build keeps a hash of its own, golden_scenario.wasm.hash, refreshed
// the same way from its test build (build-web/tests/bin/test_engine_physics3d.js under node).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d_tweens.h"
#include "engine/physics3d/physics3d.h"
#include "engine/tween/tweens.h"
#include "tests/support/bit_hasher.h"

namespace engine {
namespace {

#ifdef __EMSCRIPTEN__
const char* const kHashFile = WASHER_TEST_DIR "/fixtures/golden_scenario.wasm.hash";
#else
const char* const kHashFile = WASHER_TEST_DIR "/fixtures/golden_scenario.hash";
#endif

using Hasher = test::BitHasher;

// A machine-like 2D body launched and flipped over an edge ground, 3D crates
// falling on a floor through a trigger, a kinematic 3D body moved by a looping
// tween into a saw, and a sequence of node tweens with a delayed call; every
// tenth frame of 600 fixed frames is hashed.
struct Outcome {
  uint64_t hash = 0;
  size_t triggers = 0;    // crates through the zone
  size_t collisions = 0;  // the player's runs into the saw
  int delayed = 0;        // delayed calls run
};

Outcome RunScenario() {
  World world;
  Hasher hash;

  Node& ground = world.CreateNode("ground");
  ground.AddComponent<EdgeCollider2D>().SetPoints({{-10, 0}, {40, 0}});
  Node& machine = world.CreateNode("machine");
  machine.SetPosition({0, 1, 0});
  auto& body2d = machine.AddComponent<Rigidbody2D>();
  machine.AddComponent<BoxCollider2D>();

  Node& floor = world.CreateNode("floor");
  floor.SetPosition({0, -20.5f, 0});
  floor.AddComponent<BoxCollider>().SetSize({100, 1, 100});
  Node& zone = world.CreateNode("zone");
  zone.SetPosition({0, -15, 0});
  auto& zoneBox = zone.AddComponent<BoxCollider>();
  zoneBox.SetSize({20, 1, 20});
  zoneBox.SetTrigger(true);
  auto& zoneLog = zone.AddComponent<test::ContactRecorder3D>();
  std::vector<Node*> crates;
  for (int i = 0; i < 4; ++i) {
    Node& crate = world.CreateNode("crate" + std::to_string(i));
    crate.SetPosition({static_cast<float>(i) * 0.7f - 1.0f, -10.0f + static_cast<float>(i), 0.3f});
    crate.SetEulerAngles({static_cast<float>(i) * 17.0f, 0, static_cast<float>(i) * 11.0f});
    crate.AddComponent<Rigidbody>();
    if (i % 2 == 0) {
      crate.AddComponent<BoxCollider>();
    } else {
      crate.AddComponent<SphereCollider>().SetRadius(0.4f);
    }
    crates.push_back(&crate);
  }

  Node& saw = world.CreateNode("saw");
  saw.SetPosition({5, 20, 0});
  auto& sawLog = saw.AddComponent<test::ContactRecorder3D>();
  saw.AddComponent<BoxCollider>();
  Node& player = world.CreateNode("player");
  player.SetPosition({0, 20, 0});
  player.AddComponent<Rigidbody>().SetKinematic(true);
  player.AddComponent<SphereCollider>().SetRadius(0.5f);
  Tweens::Move(player, {8, 20, 0}, 1.3f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

  Node& blade = world.CreateNode("blade");
  Tweens::Rotate(blade, {0, 0, 180}, 0.25f)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
  Node& panel = world.CreateNode("panel");
  int delayed = 0;
  Tweens::Sequence(panel)
      .Append(Tweens::Move(panel, {3, 1, 0}, 0.7f).SetEase(Ease::OutBack))
      .Join(Tweens::Scale(panel, 2.0f, 0.5f).SetEase(Ease::InOutQuad))
      .AppendInterval(0.3f)
      .Append(Tweens::Rotate(panel, {0, 90, 45}, 0.6f).SetEase(Ease::OutElastic))
      .SetLoops(3, LoopType::Yoyo);
  Tweens::DelayedCall(panel, 1.1f, [&] {
    ++delayed;
    body2d.SetVelocity({3, 8});
  }).SetLoops(4);

  for (int frame = 0; frame < 600; ++frame) {
    if (frame % 120 == 30) {  // a tap: launch and one full flip through the physics step
      body2d.SetVelocity({4, 9});
      Rigidbody2DTweens::Rotation(body2d, body2d.Rotation() - 360.0f, 0.5f).SetDelay(0.05f);
    }
    world.Step(Time::kFixedDelta);
    if (frame % 10 != 9) continue;
    for (Node* node : {&machine, &player, &blade, &panel}) {
      hash.Add(node->Position());
      hash.Add(node->Rotation());
    }
    hash.Add(panel.LocalScale());
    for (Node* crate : crates) {
      hash.Add(crate->Position());
      hash.Add(crate->Rotation());
    }
    hash.Add(body2d.Rotation());
  }
  hash.Add(uint64_t{zoneLog.triggers.size()});
  hash.Add(uint64_t{sawLog.collisions.size()});
  hash.Add(uint64_t(delayed));
  return {hash.Value(), zoneLog.triggers.size(), sawLog.collisions.size(), delayed};
}

std::string HashText(uint64_t value) {
  std::ostringstream text;
  text << std::hex << value;
  return text.str();
}

TEST(GoldenScenarioTest, MatchesTheStoredHash) {
  const Outcome outcome = RunScenario();
  // The scenario still exercises what it is meant to: contacts of both kinds and tween calls.
  EXPECT_EQ(outcome.triggers, 4u);
  EXPECT_GE(outcome.collisions, 2u);
  EXPECT_EQ(outcome.delayed, 4);
  const std::string actual = HashText(outcome.hash);
  EXPECT_EQ(HashText(RunScenario().hash), actual) << "not even deterministic within one process";
  if (const char* refresh = std::getenv("WASHER_REFRESH_GOLDEN"); refresh && *refresh == '1') {
    std::ofstream(kHashFile) << actual << "\n";
    GTEST_SKIP() << "stored the new hash " << actual << " in " << kHashFile;
  }
  std::ifstream file(kHashFile);
  std::string stored;
  file >> stored;
  ASSERT_FALSE(stored.empty()) << "no stored hash in " << kHashFile;
  EXPECT_EQ(actual, stored)
      << "the fixed physics-and-tween scenario came out differently. If the change is meant to "
         "alter it, refresh the hash (see the top of this file) and say why in the commit.";
}

}  // namespace
}  // namespace engine
