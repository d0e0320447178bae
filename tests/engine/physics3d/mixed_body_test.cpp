// A node moved by the 2D physics with 3D colliders on a kinematic body (the
// machine): the 3D colliders follow every step and meet fixed triggers and boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics3d/physics3d.h"

namespace engine {
namespace {

using test::ContactRecorder3D;
using test::MakeBox;
using test::StepFixed;
using Names = std::vector<std::string>;

// On landing, asks the 3D world where the machine's 3D box is.
class LandingProbe : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D&) override {
    ++landings;
    // Just inside the box's bottom: outside it where the box was a step earlier.
    Vec3 bottom = GetNode().Position() - Vec3(0.0f, 0.49f, 0.0f);
    shellFound = Physics::Of(GetWorld()).OverlapSphere(bottom, 0.005f).size() == 1;
  }
  int landings = 0;
  bool shellFound = false;
};

struct Machine {
  Node* node = nullptr;
  Rigidbody2D* body2d = nullptr;
  Node* shell = nullptr;  // the 3D "Player" box, a child of the body node
};

Machine MakeMachine(World& world, Vec2 at) {
  Machine machine;
  Node& controller = world.CreateNode("controller");
  machine.node = &world.CreateNode("machine", &controller);
  machine.node->SetPosition({at.x, at.y, 0.0f});
  machine.body2d = &machine.node->AddComponent<Rigidbody2D>();
  machine.node->AddComponent<BoxCollider2D>();
  machine.node->AddComponent<Rigidbody>().SetKinematic(true);
  machine.shell = &world.CreateNode("shell", machine.node);
  machine.shell->SetTag("Player");
  machine.shell->AddComponent<BoxCollider>();
  return machine;
}

TEST(MixedBodyTest, ThreeDCollidersFollowTheNodeTheTwoDBodyMoves) {
  World world;
  Physics2D::Of(world).SetGravity({0.0f, 0.0f});
  Machine machine = MakeMachine(world, {0.0f, 0.0f});
  machine.body2d->SetVelocity({10.0f, 0.0f});
  machine.body2d->SetAngularVelocity(180.0f);
  Physics& physics = Physics::Of(world);
  for (int i = 1; i <= 20; ++i) {
    StepFixed(world, 1);
    // In the same step the 3D box is where the 2D body put the node.
    Vec3 at = machine.node->Position();
    EXPECT_NEAR(at.x, 0.2f * static_cast<float>(i), 1e-3f);
    auto found = physics.OverlapSphere(at, 0.05f);
    ASSERT_EQ(found.size(), 1u) << "step " << i;
    EXPECT_EQ(&found[0]->GetNode(), machine.shell);
  }
  // Turned with the body: a corner of the unit box, turned 180 * 0.4 = 72 degrees.
  Vec3 corner = machine.node->TransformPoint({0.45f, 0.45f, 0.0f});
  EXPECT_EQ(physics.OverlapSphere(corner, 0.01f).size(), 1u);
}

TEST(MixedBodyTest, TheMachineMeetsGemsSawsAndTheFinish) {
  World world;
  Node& ground = world.CreateNode("ground");
  ground.AddComponent<EdgeCollider2D>().SetPoints({{-5.0f, 0.0f}, {50.0f, 0.0f}});
  auto& gem = MakeBox(world, "gem", {4.0f, 0.5f, 0.0f}, Vec3(0.5f));
  gem.SetTrigger(true);
  auto& gemLog = gem.GetNode().AddComponent<ContactRecorder3D>();
  auto& sawLog = MakeBox(world, "saw", {8.0f, 0.5f, 0.0f}, Vec3(0.5f))
                     .GetNode()
                     .AddComponent<ContactRecorder3D>();
  auto& finish = MakeBox(world, "finish", {12.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  finish.SetTrigger(true);
  auto& finishLog = finish.GetNode().AddComponent<ContactRecorder3D>();

  Machine machine = MakeMachine(world, {0.0f, 0.5f});
  machine.body2d->SetFreezeRotation(true);
  // The saw throws the machine up, as the game's saw does: a 2D velocity set
  // from inside a 3D collision callback.
  sawLog.onCollision = [&](const Collision& hit) {
    if (hit.GetNode()->CompareTag("Player")) machine.body2d->SetVelocity({5.0f, 5.0f});
  };
  StepFixed(world, 30);  // settles on the ground
  machine.body2d->SetVelocity({5.0f, 0.0f});
  machine.body2d->SetLinearDrag(0.0f);
  machine.node->GetComponent<BoxCollider2D>()->SetMaterial({0.0f, 0.0f});
  StepFixed(world, 200);
  EXPECT_EQ(gemLog.triggers, Names{"shell"});
  EXPECT_EQ(sawLog.collisionNames, Names{"shell"});  // the collider's node, as for triggers
  EXPECT_EQ(sawLog.collisions[0].BodyNode(), machine.node);
  EXPECT_EQ(finishLog.triggers, Names{"shell"});
  EXPECT_GT(machine.node->Position().x, 12.0f);
}

TEST(MixedBodyTest, TwoDCallbacksComeAfterTheThreeDWorldHasStepped) {
  World world;
  Node& ground = world.CreateNode("ground");
  ground.AddComponent<EdgeCollider2D>().SetPoints({{-5.0f, 0.0f}, {5.0f, 0.0f}});
  Machine machine = MakeMachine(world, {0.0f, 3.0f});
  auto& probe = machine.node->AddComponent<LandingProbe>();
  StepFixed(world, 100);
  EXPECT_EQ(probe.landings, 1);
  EXPECT_TRUE(probe.shellFound);  // the box had already followed the node in this step
}

TEST(MixedBodyTest, DeactivatingTheMachineTakesBothBodiesOutAtOnce) {
  World world;
  Machine machine = MakeMachine(world, {0.0f, 0.0f});
  StepFixed(world, 1);
  EXPECT_EQ(Physics2D::Of(world).BodyCount(), 1);
  EXPECT_EQ(Physics::Of(world).ObjectCount(), 1);
  machine.node->Parent()->SetActive(false);
  EXPECT_EQ(Physics2D::Of(world).BodyCount(), 0);
  EXPECT_EQ(Physics::Of(world).ObjectCount(), 0);
  machine.node->Parent()->SetActive(true);
  StepFixed(world, 1);
  EXPECT_EQ(Physics2D::Of(world).BodyCount(), 1);
  EXPECT_EQ(Physics::Of(world).ObjectCount(), 1);
  world.DestroyImmediate(*machine.node->Parent());
  EXPECT_EQ(Physics2D::Of(world).BodyCount(), 0);
  EXPECT_EQ(Physics::Of(world).ObjectCount(), 0);
}

}  // namespace
}  // namespace engine
