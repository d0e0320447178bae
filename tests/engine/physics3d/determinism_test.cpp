// Both physics worlds are deterministic: the same level, the same taps, the
// same positions bit for bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "contact_recorder3d.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics3d/physics3d.h"

namespace engine {
namespace {

using test::ContactRecorder3D;
using test::MakeBox;

struct Outcome {
  std::vector<float> state;  // every body's position and rotation at the end
  size_t events = 0;         // contact events delivered on the way
};

void Append(std::vector<float>& state, const Node& node) {
  Vec3 p = node.Position();
  Quat q = node.Rotation();
  state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
}

// A small level: a machine on a ground line that taps and flips through a
// field of fixed boxes and triggers, and a pile of falling props.
Outcome Simulate(int steps) {
  World world;
  Node& ground = world.CreateNode("ground");
  std::vector<Vec2> line;
  for (int i = 0; i <= 20; ++i)
    line.push_back({static_cast<float>(i) * 2.0f - 4.0f, static_cast<float>(i % 3) * 0.3f});
  ground.AddComponent<EdgeCollider2D>().SetPoints(line);
  MakeBox(world, "floor", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 20.0f});

  std::vector<ContactRecorder3D*> logs;
  for (int i = 0; i < 12; ++i) {
    auto& box = MakeBox(
        world, "obstacle",
        {2.0f + static_cast<float>(i) * 3.0f, 1.0f + static_cast<float>(i % 2), 0.0f}, Vec3(0.6f));
    box.SetTrigger(i % 3 == 0);
    logs.push_back(&box.GetNode().AddComponent<ContactRecorder3D>());
  }

  Node& machine = world.CreateNode("machine");
  machine.SetPosition({0.0f, 1.0f, 0.0f});
  auto& body2d = machine.AddComponent<Rigidbody2D>();
  machine.AddComponent<BoxCollider2D>();
  machine.AddComponent<Rigidbody>().SetKinematic(true);
  machine.AddComponent<BoxCollider>();

  Random::Seed(1234);
  std::vector<Node*> props;
  for (int i = 0; i < 20; ++i) {
    Node& prop = world.CreateNode("prop");
    prop.SetPosition(
        {Random::Range(0.0f, 30.0f), Random::Range(2.0f, 8.0f), Random::Range(-2.0f, 2.0f)});
    prop.SetEulerAngles({Random::Range(0.0f, 90.0f), Random::Range(0.0f, 90.0f), 0.0f});
    prop.AddComponent<Rigidbody>();
    switch (i % 3) {
      case 0:
        prop.AddComponent<BoxCollider>().SetSize({0.5f, 0.3f, 0.8f});
        break;
      case 1:
        prop.AddComponent<SphereCollider>().SetRadius(0.3f);
        break;
      default:
        prop.AddComponent<CapsuleCollider>().SetHeight(1.0f);
        break;
    }
    props.push_back(&prop);
  }

  float flipFrom = 0.0f;
  int flipStep = -1;
  for (int step = 0; step < steps; ++step) {
    if (step % 40 == 0) {  // a tap: launch and start a flip
      body2d.SetVelocity({4.0f, 6.0f});
      flipFrom = body2d.Rotation();
      flipStep = 0;
    }
    if (flipStep >= 0 && flipStep < 25) {
      body2d.MoveRotation(flipFrom - 360.0f * static_cast<float>(++flipStep) / 25.0f);
    }
    if (step == 500)
      props[3]->GetComponent<Rigidbody>()->AddForce({0.0f, 8.0f, 0.0f}, ForceMode::VelocityChange);
    world.Step(Time::kFixedDelta);
  }

  Outcome run;
  Append(run.state, machine);
  for (const Node* prop : props) Append(run.state, *prop);
  for (const ContactRecorder3D* log : logs)
    run.events += log->triggers.size() + log->collisions.size();
  return run;
}

TEST(DeterminismTest, TwoRunsOfAThousandStepsEndBitForBitTheSame) {
  Outcome first = Simulate(1000);
  Outcome second = Simulate(1000);
  ASSERT_EQ(first.state.size(), second.state.size());
  EXPECT_EQ(
      std::memcmp(first.state.data(), second.state.data(), first.state.size() * sizeof(float)), 0);
  EXPECT_EQ(first.events, second.events);
  // And the run did something: the machine travelled and met obstacles.
  EXPECT_GT(first.state[0], 10.0f);
  EXPECT_GT(first.events, 0u);
}

}  // namespace
}  // namespace engine
