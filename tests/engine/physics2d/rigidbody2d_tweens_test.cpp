// The 2D body's rotation tween: moved through MoveRotation inside the physics steps,
// owned by the body.

#include "engine/physics2d/rigidbody2d_tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact_recorder2d.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"

namespace engine {
namespace {

using test::StepFixed;

Rigidbody2D& MakeFloatingBox(World& world) {
  Node& node = world.CreateNode("box");
  auto& body = node.AddComponent<Rigidbody2D>();
  body.SetGravityScale(0.0f);
  node.AddComponent<BoxCollider2D>();
  return body;
}

TEST(Rigidbody2DTweensTest, RotationMovesOnlyInPhysicsStepsAndEndsOnTheAngle) {
  World world;
  Rigidbody2D& body = MakeFloatingBox(world);
  Tween flip = Rigidbody2DTweens::Rotation(body, -360.0f, 0.2f).SetEase(Ease::Linear);
  world.Step(0.01f);  // no fixed step in this frame
  EXPECT_EQ(body.Rotation(), 0.0f);
  StepFixed(world, 5);
  EXPECT_NEAR(body.Rotation(), -180.0f, 1e-3f);  // no wrapping on the way
  StepFixed(world, 6);
  EXPECT_EQ(body.Rotation(), -360.0f);
  EXPECT_FALSE(flip.IsActive());
}

TEST(Rigidbody2DTweensTest, DestroyedBodyKillsItsRotationQuietly) {
  World world;
  Rigidbody2D& body = MakeFloatingBox(world);
  std::vector<std::string> log;
  Rigidbody2DTweens::Rotation(body, 90.0f, 0.2f)
      .OnComplete([&log] { log.emplace_back("complete"); })
      .OnKill([&log] { log.emplace_back("kill"); });
  StepFixed(world, 3);
  world.Destroy(body);
  StepFixed(world, 20);
  EXPECT_EQ(log, std::vector<std::string>{"kill"});
}

}  // namespace
}  // namespace engine
