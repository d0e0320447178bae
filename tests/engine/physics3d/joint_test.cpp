// Joints: two bodies held at an anchor while both are dynamic.

#include "engine/physics3d/joint.h"

#include <gtest/gtest.h>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"

namespace engine {
namespace {

using test::StepFixed;

struct Pair {
  Rigidbody* anchor;
  Rigidbody* hanging;
  Joint* joint;
};

// A weightless heavy body at the origin and a ball one unit to its right, joined at the
// origin when joined is true.
Pair MakePair(World& world, JointKind kind, bool joined = true) {
  Node& top = world.CreateNode("top");
  auto& anchor = top.AddComponent<Rigidbody>();
  anchor.SetUseGravity(false);
  anchor.SetMass(1000.0f);
  top.AddComponent<SphereCollider>().SetRadius(0.2f);
  Node& ball = world.CreateNode("ball");
  ball.SetPosition({1.0f, 0.0f, 0.0f});
  auto& hanging = ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>().SetRadius(0.2f);
  Joint* joint = nullptr;
  if (joined) {
    joint = &ball.AddComponent<Joint>();
    joint->connectedBody = &anchor;
    joint->anchor = {-1.0f, 0.0f, 0.0f};
    joint->kind = kind;
  }
  return {&anchor, &hanging, joint};
}

float Reach(const Pair& pair) {
  return glm::length(pair.hanging->GetNode().Position() - pair.anchor->GetNode().Position());
}

TEST(JointTest, AJointedBodySwingsOnItsAnchorInsteadOfFalling) {
  for (JointKind kind : {JointKind::BallSocket, JointKind::ConeTwist}) {
    World world;
    Pair pair = MakePair(world, kind);
    StepFixed(world, 100);
    EXPECT_TRUE(pair.joint->IsHolding());
    EXPECT_NEAR(Reach(pair), 1.0f, 0.05f) << EnumName(kind);
    EXPECT_LT(pair.hanging->GetNode().Position().y, -0.2f) << EnumName(kind);  // it swung down
  }
  World world;
  Pair loose = MakePair(world, JointKind::BallSocket, false);
  StepFixed(world, 100);
  EXPECT_GT(Reach(loose), 5.0f);
}

TEST(JointTest, AKinematicBodyLeavesTheJointWaitingUntilItTurnsDynamic) {
  World world;
  Pair pair = MakePair(world, JointKind::BallSocket);
  pair.hanging->SetKinematic(true);
  StepFixed(world, 10);
  EXPECT_FALSE(pair.joint->IsHolding());
  EXPECT_FLOAT_EQ(Reach(pair), 1.0f);  // kinematic: it stays where its node is
  pair.hanging->SetKinematic(false);
  StepFixed(world, 100);
  EXPECT_TRUE(pair.joint->IsHolding());
  EXPECT_NEAR(Reach(pair), 1.0f, 0.05f);
}

TEST(JointTest, DestroyingAJoinedBodyLetsGoOfTheOther) {
  World world;
  Pair pair = MakePair(world, JointKind::ConeTwist);
  StepFixed(world, 5);
  ASSERT_TRUE(pair.joint->IsHolding());
  world.DestroyImmediate(pair.anchor->GetNode());
  StepFixed(world, 60);
  EXPECT_FALSE(pair.joint->IsHolding());
  EXPECT_LT(pair.hanging->GetNode().Position().y, -3.0f);  // falls freely now
}

}  // namespace
}  // namespace engine
