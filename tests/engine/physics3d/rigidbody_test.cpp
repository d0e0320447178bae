// 3D bodies: falling, run-time bodies with impulses, kinematic and gravity
// switches, forces, following nodes, layers.

#include "engine/physics3d/rigidbody.h"

#include <gtest/gtest.h>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"

namespace engine {
namespace {

using test::MakeBox;
using test::MakeFloor;
using test::StepFixed;

Rigidbody& MakeCrate(World& world, Vec3 at) {
  Node& node = world.CreateNode("crate");
  node.SetPosition(at);
  auto& body = node.AddComponent<Rigidbody>();
  node.AddComponent<BoxCollider>();
  return body;
}

TEST(RigidbodyTest, DynamicBodyFallsAndMovesItsNode) {
  World world;
  MakeFloor(world);
  Rigidbody& crate = MakeCrate(world, {0.0f, 5.0f, 0.0f});
  StepFixed(world, 25);  // half a second of free fall: about 1.2 units
  EXPECT_NEAR(crate.GetNode().Position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.06f);
  EXPECT_NEAR(crate.Velocity().y, -9.81f * 0.5f, 0.01f);
  StepFixed(world, 150);
  EXPECT_NEAR(crate.GetNode().Position().y, 0.5f, 0.05f);
  EXPECT_EQ(crate.Position(), crate.GetNode().Position());
}

TEST(RigidbodyTest, BodyAddedAtRunTimeWithAVelocityChangeFliesAndFalls) {
  // A cloth lying in the level as a fixed collider is thrown out of the machine.
  World world;
  MakeFloor(world);
  Node& cloth = world.CreateNode("cloth");
  cloth.SetPosition({0.0f, 1.0f, 0.0f});
  auto& collider = cloth.AddComponent<BoxCollider>();
  collider.SetSize(Vec3(0.5f));
  StepFixed(world, 20);
  EXPECT_EQ(cloth.Position().y, 1.0f);

  auto& body = cloth.AddComponent<Rigidbody>();
  body.AddForce({10.0f, 1.0f, 0.0f}, ForceMode::VelocityChange);
  EXPECT_EQ(body.Velocity(), Vec3(10.0f, 1.0f, 0.0f));
  EXPECT_EQ(collider.AttachedRigidbody(), &body);
  StepFixed(world, 5);
  EXPECT_GT(cloth.Position().y, 1.0f);  // up first
  EXPECT_NEAR(cloth.Position().x, 1.0f, 0.01f);
  StepFixed(world, 200);
  EXPECT_NEAR(cloth.Position().y, 0.25f, 0.05f);  // then down onto the floor
  EXPECT_GT(cloth.Position().x, 2.0f);
}

TEST(RigidbodyTest, GravityAndKinematicSwitches) {
  World world;
  Rigidbody& crate = MakeCrate(world, {0.0f, 10.0f, 0.0f});
  crate.SetUseGravity(false);
  StepFixed(world, 20);
  EXPECT_EQ(crate.GetNode().Position().y, 10.0f);

  crate.SetUseGravity(true);
  StepFixed(world, 20);
  float fallen = crate.GetNode().Position().y;
  EXPECT_LT(fallen, 9.5f);

  crate.SetKinematic(true);  // holds where it is, whatever gravity says
  StepFixed(world, 20);
  EXPECT_EQ(crate.GetNode().Position().y, fallen);
  crate.GetNode().SetPosition({0.0f, 20.0f, 0.0f});  // and follows its node
  StepFixed(world, 5);
  EXPECT_EQ(crate.GetNode().Position().y, 20.0f);
  EXPECT_EQ(Physics::Of(world).OverlapSphere({0.0f, 20.0f, 0.0f}, 0.1f).size(), 1u);

  crate.SetKinematic(false);  // falls again, from rest
  EXPECT_EQ(crate.Velocity(), Vec3(0.0f));
  StepFixed(world, 10);
  EXPECT_LT(crate.GetNode().Position().y, 20.0f);
  EXPECT_LT(crate.Velocity().y, 0.0f);

  crate.SetUseGravity(false);  // keeps its speed, no longer gains any
  float speed = crate.Velocity().y;
  StepFixed(world, 10);
  EXPECT_NEAR(crate.Velocity().y, speed, 1e-4f);
}

TEST(RigidbodyTest, KinematicBodyFromTemplateBecomesDynamicLater) {
  // Books sit still on a shelf until they react, then fall apart.
  World world;
  MakeFloor(world);
  Node& book = world.CreateNode("book");
  book.SetPosition({0.0f, 3.0f, 0.0f});
  auto& body = book.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  body.SetUseGravity(false);
  book.AddComponent<BoxCollider>();
  StepFixed(world, 30);
  EXPECT_EQ(book.Position().y, 3.0f);
  body.SetKinematic(false);
  body.SetUseGravity(true);
  StepFixed(world, 150);
  EXPECT_NEAR(book.Position().y, 0.5f, 0.05f);
}

TEST(RigidbodyTest, ForceModesChangeVelocityByTheirRules) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step, mass 2, push of 4 along x
  };
  const float dt = Time::kFixedDelta;
  for (Case c : {Case{ForceMode::Force, 4.0f / 2.0f * dt}, Case{ForceMode::Acceleration, 4.0f * dt},
                 Case{ForceMode::Impulse, 4.0f / 2.0f}, Case{ForceMode::VelocityChange, 4.0f}}) {
    SCOPED_TRACE(EnumName(c.mode));
    World world;
    Physics::Of(world).SetGravity({0.0f, 0.0f, 0.0f});
    Rigidbody& crate = MakeCrate(world, {0.0f, 0.0f, 0.0f});
    crate.SetMass(2.0f);
    StepFixed(world, 1);
    crate.AddForce({4.0f, 0.0f, 0.0f}, c.mode);
    StepFixed(world, 1);
    EXPECT_NEAR(crate.Velocity().x, c.expected, 1e-4f);
    StepFixed(world, 1);  // a force lasts one step; the others were kicks
    EXPECT_NEAR(crate.Velocity().x, c.expected, 1e-4f);
  }
}

TEST(RigidbodyTest, SetVelocityReplacesTheVelocity) {
  World world;
  Physics::Of(world).SetGravity({0.0f, 0.0f, 0.0f});
  Rigidbody& crate = MakeCrate(world, {0.0f, 0.0f, 0.0f});
  crate.SetVelocity({1.0f, 2.0f, 3.0f});
  crate.SetVelocity({1.0f, 2.0f, 3.0f});
  StepFixed(world, 1);
  EXPECT_EQ(crate.Velocity(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_NEAR(crate.GetNode().Position().z, 3.0f * Time::kFixedDelta, 1e-5f);
}

TEST(RigidbodyTest, NodeMovedByCodeTakesTheBodyAlongKeepingItsVelocity) {
  World world;
  Physics::Of(world).SetGravity({0.0f, 0.0f, 0.0f});
  Node& follower = world.CreateNode("follower");
  Node& cloth = world.CreateNode("cloth", &follower);
  auto& body = cloth.AddComponent<Rigidbody>();
  cloth.AddComponent<SphereCollider>();
  body.SetVelocity({1.0f, 0.0f, 0.0f});
  StepFixed(world, 10);
  EXPECT_NEAR(cloth.Position().x, 0.2f, 1e-4f);
  follower.SetPosition({0.0f, 5.0f, 0.0f});  // its parent moves: it is dragged along
  StepFixed(world, 10);
  EXPECT_NEAR(cloth.Position().x, 0.4f, 1e-4f);
  EXPECT_NEAR(cloth.Position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
}

TEST(RigidbodyTest, KinematicBodyPushesDynamicBodies) {
  World world;
  Physics::Of(world).SetGravity({0.0f, 0.0f, 0.0f});
  Node& pusher = world.CreateNode("pusher");
  pusher.AddComponent<Rigidbody>().SetKinematic(true);
  pusher.AddComponent<BoxCollider>();
  Rigidbody& crate = MakeCrate(world, {1.5f, 0.0f, 0.0f});
  for (int i = 0; i < 50; ++i) {
    pusher.Translate({0.05f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_NEAR(pusher.Position().x, 2.5f, 1e-4f);
  EXPECT_GT(crate.GetNode().Position().x, 3.0f - 0.05f);
}

TEST(RigidbodyTest, LayerMatrixLetsIgnoredLayersPass) {
  World world;
  auto& floor = MakeFloor(world);
  floor.GetNode().SetLayer(8);
  Rigidbody& ghost = MakeCrate(world, {0.0f, 1.0f, 0.0f});
  ghost.GetNode().SetLayer(9);
  Rigidbody& crate = MakeCrate(world, {3.0f, 1.0f, 0.0f});
  Physics& physics = Physics::Of(world);
  physics.SetLayersCollide(9, 8, false);
  EXPECT_FALSE(physics.LayersCollide(8, 9));
  EXPECT_TRUE(physics.LayersCollide(8, 8));
  StepFixed(world, 60);
  EXPECT_LT(ghost.GetNode().Position().y, -1.0f);
  EXPECT_NEAR(crate.GetNode().Position().y, 0.5f, 0.05f);

  physics.SetLayersCollide(9, 8, true);  // the floor catches it again from below
  ghost.GetNode().SetPosition({0.0f, 2.0f, 0.0f});
  ghost.SetVelocity(Vec3(0.0f));
  StepFixed(world, 100);
  EXPECT_NEAR(ghost.GetNode().Position().y, 0.5f, 0.05f);
}

TEST(RigidbodyTest, ChildCollidersOnIgnoredLayersDoNotHoldTheirBodyUp) {
  // One body, two feet on different layers; the floor meets only one of them.
  World world;
  auto& floor = MakeFloor(world);
  floor.GetNode().SetLayer(2);
  Physics::Of(world).SetLayersCollide(2, 5, false);
  Node& table = world.CreateNode("table");
  table.SetPosition({0.0f, 3.0f, 0.0f});
  table.AddComponent<Rigidbody>().SetAngularDrag(1.0f);
  Node& shortLeg = world.CreateNode("short", &table);
  shortLeg.SetLocalPosition({-1.0f, -0.5f, 0.0f});
  shortLeg.AddComponent<BoxCollider>();
  Node& longLeg = world.CreateNode("long", &table);
  longLeg.SetLayer(5);
  longLeg.SetLocalPosition({1.0f, -1.0f, 0.0f});
  longLeg.AddComponent<BoxCollider>().SetSize({1.0f, 2.0f, 1.0f});
  StepFixed(world, 200);
  // Resting on the short leg alone: its bottom (1 below the table) is on the floor.
  EXPECT_LT(table.Position().y, 1.2f);
}

TEST(RigidbodyTest, DisabledBodyLeavesItsCollidersFixed) {
  World world;
  Rigidbody& crate = MakeCrate(world, {0.0f, 5.0f, 0.0f});
  StepFixed(world, 10);
  crate.SetEnabled(false);
  float y = crate.GetNode().Position().y;
  StepFixed(world, 10);
  EXPECT_EQ(crate.GetNode().Position().y, y);
  EXPECT_EQ(crate.GetNode().GetComponent<Collider>()->AttachedRigidbody(), nullptr);
  EXPECT_EQ(Physics::Of(world).OverlapSphere({0.0f, y, 0.0f}, 0.1f).size(), 1u);
  crate.SetEnabled(true);  // and picks them up again, with the speed it had
  EXPECT_LT(crate.Velocity().y, -1.0f);
}

}  // namespace
}  // namespace engine
