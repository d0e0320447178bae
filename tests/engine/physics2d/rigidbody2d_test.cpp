// 2D bodies: falling and landing, velocity and rotation, freezing, touching,
// following nodes, layers, and destruction from inside a callback.

#include "engine/physics2d/rigidbody2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contact_recorder2d.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"

namespace engine {
namespace {

using test::ContactRecorder2D;
using test::StepFixed;

// A flat ground line along y = 0 from x = -20 to 20, in several segments.
Node& MakeGround(World& world, float y = 0.0f) {
  Node& ground = world.CreateNode("ground");
  ground.SetPosition({0.0f, y, 0.0f});
  auto& edge = ground.AddComponent<EdgeCollider2D>();
  edge.SetPoints({{-20.0f, 0.0f}, {-5.0f, 0.0f}, {0.0f, 0.0f}, {5.0f, 0.0f}, {20.0f, 0.0f}});
  return ground;
}

// A 1x1 dynamic box at (x, y).
Rigidbody2D& MakeBox(World& world, const std::string& name, Vec2 at) {
  Node& node = world.CreateNode(name);
  node.SetPosition({at.x, at.y, 0.0f});
  auto& body = node.AddComponent<Rigidbody2D>();
  node.AddComponent<BoxCollider2D>();
  return body;
}

TEST(Rigidbody2DTest, FallingBoxLandsOnEdgeWithOneCollisionBegin) {
  World world;
  Node& ground = MakeGround(world);
  auto& groundLog = ground.AddComponent<ContactRecorder2D>();
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 3.0f});
  auto& boxLog = box.GetNode().AddComponent<ContactRecorder2D>();

  StepFixed(world, 10);
  EXPECT_LT(box.Position().y, 3.0f);  // gravity pulls it down
  EXPECT_LT(box.Velocity().y, 0.0f);
  EXPECT_TRUE(boxLog.entries.empty());

  StepFixed(world, 140);  // lands and settles
  EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box.GetNode().Position().y, box.Position().y, 1e-5f);
  ASSERT_EQ(boxLog.entries.size(), 1u);
  ASSERT_EQ(groundLog.entries.size(), 1u);
  const Collision2D& hit = boxLog.entries[0].collision;
  EXPECT_EQ(boxLog.entries[0].other, "ground");
  EXPECT_EQ(groundLog.entries[0].other, "box");
  EXPECT_EQ(hit.ownRigidbody.Get(), &box);
  EXPECT_TRUE(hit.rigidbody.Expired());     // the ground has no body of its own
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);   // pushes the box up, away from the ground
  EXPECT_GT(hit.relativeVelocity.y, 0.0f);  // the ground comes up at the falling box
  EXPECT_NEAR(groundLog.entries[0].collision.normal.y, -1.0f, 1e-4f);
}

TEST(Rigidbody2DTest, SetVelocityReplacesTheVelocity) {
  World world;
  Physics2D::Of(world).SetGravity({0.0f, 0.0f});
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 0.0f});
  box.SetVelocity({3.0f, 4.0f});
  box.SetVelocity({3.0f, 4.0f});
  EXPECT_EQ(box.Velocity(), Vec2(3.0f, 4.0f));
  StepFixed(world, 1);
  EXPECT_NEAR(box.Position().x, 3.0f * Time::kFixedDelta, 1e-5f);
  EXPECT_NEAR(box.Position().y, 4.0f * Time::kFixedDelta, 1e-5f);
  box.SetVelocity({-1.0f, 0.0f});
  EXPECT_EQ(box.Velocity(), Vec2(-1.0f, 0.0f));
}

TEST(Rigidbody2DTest, MoveRotationReachesItsAngleAtTheNextStep) {
  struct Case {
    float start;
    float target;
  };
  for (Case c :
       {Case{0.0f, -360.0f}, Case{0.0f, 90.0f}, Case{30.0f, -330.0f}, Case{-20.0f, 370.0f}}) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
    World world;
    Physics2D::Of(world).SetGravity({0.0f, 0.0f});
    Rigidbody2D& box = MakeBox(world, "box", {0.0f, 0.0f});
    box.SetRotation(c.start);
    box.SetAngularVelocity(5.0f);
    box.MoveRotation(c.target);
    EXPECT_EQ(box.Rotation(), c.start);  // nothing happens before the step
    StepFixed(world, 1);
    EXPECT_EQ(box.Rotation(), c.target);
    EXPECT_NEAR(box.AngularVelocity(), 5.0f, 1e-3f);  // the spin it had is given back
    EXPECT_NEAR(test::NodeAngle(box.GetNode()), std::remainder(c.target, 360.0f), 1e-3f);
  }
}

TEST(Rigidbody2DTest, MoveRotationSweepsSoContactsOnTheWayAreFound) {
  // A paddle pivoting at the origin swings a quarter turn in one step past a
  // ball lying at 45 degrees: a turn hits it, a jump to the end angle does not.
  for (bool sweep : {true, false}) {
    SCOPED_TRACE(sweep ? "MoveRotation" : "SetRotation");
    World world;
    Physics2D::Of(world).SetGravity({0.0f, 0.0f});
    Node& paddleNode = world.CreateNode("paddle");
    auto& paddle = paddleNode.AddComponent<Rigidbody2D>();
    paddle.SetBodyType(RigidbodyType2D::Kinematic);
    auto& blade = paddleNode.AddComponent<BoxCollider2D>();
    blade.SetSize({4.0f, 0.2f});
    blade.SetOffset({2.0f, 0.0f});
    Node& ballNode = world.CreateNode("ball");
    ballNode.SetPosition(
        {2.0f * std::cos(glm::radians(45.0f)), 2.0f * std::sin(glm::radians(45.0f)), 0.0f});
    ballNode.AddComponent<Rigidbody2D>();
    ballNode.AddComponent<CircleCollider2D>().SetRadius(0.2f);
    auto& ballLog = ballNode.AddComponent<ContactRecorder2D>();
    StepFixed(world, 1);

    if (sweep) {
      paddle.MoveRotation(90.0f);
    } else {
      paddle.SetRotation(90.0f);
    }
    StepFixed(world, 1);
    EXPECT_EQ(paddle.Rotation(), 90.0f);
    EXPECT_EQ(ballLog.entries.size(), sweep ? 1u : 0u);
  }
}

TEST(Rigidbody2DTest, FreezeRotationKeepsTheBodyUpright) {
  // A box landing on one corner on a 30-degree slope tips over unless frozen.
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    World world;
    Node& slope = world.CreateNode("slope");
    float rise = std::tan(glm::radians(30.0f)) * 10.0f;
    slope.AddComponent<EdgeCollider2D>().SetPoints({{-10.0f, -rise}, {10.0f, rise}});
    Rigidbody2D& box = MakeBox(world, "box", {0.0f, 2.0f});
    box.SetFreezeRotation(frozen);
    box.SetAngularVelocity(90.0f);  // a frozen body ignores a spin as well
    StepFixed(world, 60);
    if (frozen) {
      EXPECT_EQ(box.Rotation(), 0.0f);
      EXPECT_EQ(box.AngularVelocity(), 0.0f);
      EXPECT_NEAR(test::NodeAngle(box.GetNode()), 0.0f, 1e-4f);
    } else {
      EXPECT_GT(std::abs(box.Rotation()), 10.0f);
    }
  }
}

TEST(Rigidbody2DTest, FrozenBodyStillTurnsWhenToldTo) {
  World world;
  Physics2D::Of(world).SetGravity({0.0f, 0.0f});
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 0.0f});
  box.SetFreezeRotation(true);
  box.MoveRotation(-90.0f);
  StepFixed(world, 1);
  EXPECT_EQ(box.Rotation(), -90.0f);
  box.GetNode().SetRotation(QuatFromZ(0.0f));  // a landing tween turning the node
  StepFixed(world, 1);
  EXPECT_NEAR(box.Rotation(), 0.0f, 1e-4f);
}

TEST(Rigidbody2DTest, IsTouchingIsFalseInTheAirAndTrueOnTheGround) {
  World world;
  Node& ground = MakeGround(world);
  ground.SetLayer(7);  // any layer counts
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 2.0f});
  StepFixed(world, 1);
  EXPECT_FALSE(box.IsTouching());
  StepFixed(world, 100);
  EXPECT_TRUE(box.IsTouching());
  box.SetVelocity({0.0f, 8.0f});
  StepFixed(world, 10);
  EXPECT_FALSE(box.IsTouching());
  StepFixed(world, 100);
  EXPECT_TRUE(box.IsTouching());
  ground.SetActive(false);  // the ground leaves the world at once
  EXPECT_FALSE(box.IsTouching());
}

TEST(Rigidbody2DTest, NodeFollowsTheBodyAndTheBodyFollowsTheNode) {
  World world;
  Physics2D::Of(world).SetGravity({0.0f, 0.0f});
  Node& parent = world.CreateNode("parent");
  parent.SetPosition({0.0f, 0.0f, 2.0f});
  Node& node = world.CreateNode("machine", &parent);
  node.SetLocalPosition({1.0f, 1.0f, 3.0f});
  auto& body = node.AddComponent<Rigidbody2D>();
  body.SetAngularDrag(0.0f);
  node.AddComponent<BoxCollider2D>();
  body.SetVelocity({5.0f, 0.0f});
  body.SetAngularVelocity(90.0f);
  StepFixed(world, 10);
  EXPECT_NEAR(node.Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(node.Position().y, 1.0f, 1e-4f);
  EXPECT_EQ(node.Position().z, 5.0f);  // z is the node's own
  EXPECT_NEAR(body.Rotation(), 18.0f, 1e-3f);
  EXPECT_NEAR(test::NodeAngle(node), 18.0f, 1e-3f);

  node.SetPosition({-4.0f, 6.0f, 5.0f});  // code moves the node: the body jumps along
  StepFixed(world, 1);
  EXPECT_NEAR(body.Position().x, -4.0f + 5.0f * Time::kFixedDelta, 1e-4f);
  EXPECT_NEAR(body.Position().y, 6.0f, 1e-4f);
  EXPECT_NEAR(body.Velocity().x, 5.0f, 1e-4f);  // its motion goes on

  parent.SetPosition({0.0f, 10.0f, 2.0f});  // moving an ancestor moves it too
  StepFixed(world, 1);
  EXPECT_NEAR(body.Position().y, 16.0f, 1e-4f);
}

TEST(Rigidbody2DTest, RotationKeepsCountingPastAFullTurnWhenTheNodeIsTurned) {
  World world;
  Physics2D::Of(world).SetGravity({0.0f, 0.0f});
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 0.0f});
  box.MoveRotation(-350.0f);
  StepFixed(world, 1);
  box.GetNode().SetRotation(QuatFromZ(0.0f));  // 10 degrees further clockwise
  StepFixed(world, 1);
  EXPECT_NEAR(box.Rotation(), -360.0f, 1e-3f);
}

TEST(Rigidbody2DTest, FixedColliderFollowsItsNode) {
  World world;
  Node& ground = MakeGround(world);
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 2.0f});
  StepFixed(world, 100);
  EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
  ground.SetPosition({0.0f, -3.0f, 0.0f});
  StepFixed(world, 100);
  EXPECT_NEAR(box.Position().y, -2.5f, 0.02f);
}

TEST(Rigidbody2DTest, IgnoredLayerPairsPassThroughEachOther) {
  World world;
  Node& ground = MakeGround(world);
  ground.SetLayer(5);
  auto& groundLog = ground.AddComponent<ContactRecorder2D>();
  Rigidbody2D& box = MakeBox(world, "box", {0.0f, 1.0f});
  box.GetNode().SetLayer(3);
  Physics2D::Of(world).SetLayersCollide(5, 3, false);
  EXPECT_FALSE(Physics2D::Of(world).LayersCollide(3, 5));
  StepFixed(world, 50);
  EXPECT_LT(box.Position().y, -1.0f);
  EXPECT_TRUE(groundLog.entries.empty());

  box.GetNode().SetLayer(4);  // a layer that meets the ground: caught on the way back up
  box.SetVelocity({0.0f, 0.0f});
  box.GetNode().SetPosition({0.0f, 1.0f, 0.0f});
  StepFixed(world, 100);
  EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
  EXPECT_EQ(groundLog.entries.size(), 1u);
}

TEST(Rigidbody2DTest, BodyAddedLaterTakesTheNodesColliders) {
  World world;
  MakeGround(world);
  Node& node = world.CreateNode("crate");
  node.SetPosition({0.0f, 3.0f, 0.0f});
  auto& collider = node.AddComponent<BoxCollider2D>();
  StepFixed(world, 20);
  EXPECT_EQ(node.Position().y, 3.0f);  // a fixed collider does not fall
  EXPECT_EQ(collider.AttachedRigidbody(), nullptr);

  auto& body = node.AddComponent<Rigidbody2D>();
  EXPECT_EQ(collider.AttachedRigidbody(), &body);
  StepFixed(world, 150);
  EXPECT_NEAR(node.Position().y, 0.5f, 0.02f);

  world.DestroyImmediate(body);  // the collider stays behind, fixed where it is
  EXPECT_EQ(collider.AttachedRigidbody(), nullptr);
  StepFixed(world, 20);
  EXPECT_NEAR(node.Position().y, 0.5f, 0.02f);
}

TEST(Rigidbody2DTest, ChildCollidersMoveWithTheirBody) {
  World world;
  auto& groundLog = MakeGround(world).AddComponent<ContactRecorder2D>();
  Node& machine = world.CreateNode("machine");
  machine.SetPosition({0.0f, 3.0f, 0.0f});
  auto& body = machine.AddComponent<Rigidbody2D>();
  body.SetFreezeRotation(true);
  Node& foot = world.CreateNode("foot", &machine);
  foot.SetLocalPosition({0.0f, -1.0f, 0.0f});
  foot.AddComponent<CircleCollider2D>().SetRadius(0.25f);
  auto& footLog = foot.AddComponent<ContactRecorder2D>();
  auto& machineLog = machine.AddComponent<ContactRecorder2D>();
  StepFixed(world, 150);
  EXPECT_NEAR(machine.Position().y, 1.25f, 0.02f);  // resting on the foot
  EXPECT_EQ(footLog.entries.size(), 1u);            // the collider's node hears it
  EXPECT_EQ(machineLog.entries.size(), 1u);         // and so does the body's node
  // The other side is named by its collider's node, as in 3D; the body is one step away.
  ASSERT_EQ(groundLog.entries.size(), 1u);
  EXPECT_EQ(groundLog.entries[0].other, "foot");
  EXPECT_EQ(groundLog.entries[0].collision.BodyNode(), &machine);
  EXPECT_EQ(groundLog.entries[0].collision.rigidbody.Get(), &body);
  EXPECT_EQ(footLog.entries[0].collision.BodyNode(), footLog.entries[0].collision.GetNode());
}

TEST(Rigidbody2DTest, ACallbackTakingAColliderOutDropsItsOtherContactsOfTheSameStep) {
  // Three boxes side by side land on a ledge in the same step; the ledge's
  // callback takes it out of the world at the first of the three contacts.
  enum class TakeOut { Collider, Node, NodeAtOnce };
  struct Case {
    const char* name;
    TakeOut takeOut;
    size_t boxesTold;  // collision events the boxes hear, all three together
  };
  const Case cases[] = {
      {"ledge disables its collider", TakeOut::Collider, 1},
      {"ledge deactivates its node", TakeOut::Node, 1},
      {"ledge destroys its node at once", TakeOut::NodeAtOnce, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Physics2D::Of(world).SetGravity({0.0f, 0.0f});
    Node& ledge = world.CreateNode("ledge");
    ledge.AddComponent<BoxCollider2D>().SetSize({6.0f, 1.0f});
    auto& ledgeLog = ledge.AddComponent<ContactRecorder2D>();
    size_t ledgeTold = 0;  // counted here: the log may go with its node
    ledgeLog.onEnter = [&, c, ref = Ref<Node>(&ledge)](const Collision2D&) {
      ++ledgeTold;
      switch (c.takeOut) {
        case TakeOut::Collider:
          ref->GetComponent<BoxCollider2D>()->SetEnabled(false);
          break;
        case TakeOut::Node:
          ref->SetActive(false);
          break;
        case TakeOut::NodeAtOnce:
          world.DestroyImmediate(*ref);
          break;
      }
    };
    std::vector<ContactRecorder2D*> boxLogs;
    for (int i = 0; i < 3; ++i) {
      Rigidbody2D& box = MakeBox(world, "box", {1.5f * static_cast<float>(i - 1), 1.2f});
      box.SetVelocity({0.0f, -6.0f});
      boxLogs.push_back(&box.GetNode().AddComponent<ContactRecorder2D>());
    }
    StepFixed(world, 3);
    size_t boxesTold = 0;
    for (const ContactRecorder2D* log : boxLogs) boxesTold += log->entries.size();
    EXPECT_EQ(ledgeTold, 1u);
    EXPECT_EQ(boxesTold, c.boxesTold);
  }
}

// Destroys a node from inside a collision callback.
class DestroyOnHit2D : public Component {
 public:
  Ref<Node> victim;
  bool immediate = true;
  int* hits = nullptr;  // kept outside: the component may be gone when the test looks
  void OnCollisionEnter2D(const Collision2D&) override {
    ++*hits;
    Node* node = victim.Get();
    if (!node) return;
    if (immediate) {
      GetWorld().DestroyImmediate(*node);
    } else {
      GetWorld().Destroy(*node);
    }
  }
};

TEST(Rigidbody2DTest, DestroyingANodeInsideACollisionCallbackLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool selfDestroys;  // the falling box destroys itself, or the ground destroys it
    bool immediate;
  };
  for (Case c : {Case{"box destroys itself at once", true, true},
                 Case{"box destroys itself at frame end", true, false},
                 Case{"ground destroys the box at once", false, true},
                 Case{"ground destroys the box at frame end", false, false}}) {
    SCOPED_TRACE(c.name);
    World world;
    Node& ground = MakeGround(world);
    Rigidbody2D& box = MakeBox(world, "box", {0.0f, 1.0f});
    Ref<Node> boxNode(&box.GetNode());
    auto& killer = (c.selfDestroys ? box.GetNode() : ground).AddComponent<DestroyOnHit2D>();
    int hits = 0;
    killer.victim = boxNode;
    killer.immediate = c.immediate;
    killer.hits = &hits;
    auto& groundLog = ground.AddComponent<ContactRecorder2D>();
    Physics2D& physics = Physics2D::Of(world);
    StepFixed(world, 1);
    EXPECT_EQ(physics.BodyCount(), 2);  // the box and the ground's fixed body

    StepFixed(world, 60);
    EXPECT_TRUE(boxNode.Expired());
    EXPECT_EQ(physics.BodyCount(), 1);
    EXPECT_EQ(hits, 1);
    // The ground became active first, so it is told first; a box destroyed at
    // once by the ground's own killer is gone before the recorder after it.
    EXPECT_EQ(groundLog.entries.size(), c.immediate && !c.selfDestroys ? 0u : 1u);
    StepFixed(world, 10);
  }
}

}  // namespace
}  // namespace engine
