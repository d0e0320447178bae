// 2D colliders: shapes and their sizes, materials, scale, and building bodies
// from template data and from copies of live nodes.

#include "engine/physics2d/collider2d.h"

#include <gtest/gtest.h>

#include <string>

#include "contact_recorder2d.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/scene/template.h"

namespace engine {
namespace {

using test::StepFixed;

// A floor along y = 0, 100 units wide. It has no Rigidbody2D, so it stays put while bodies land on
// it, and a settled body's height equals the distance from its node to the lowest point of its
// shape.
Node& MakeFloor(World& world) {
  Node& floor = world.CreateNode("floor");
  floor.AddComponent<EdgeCollider2D>().SetPoints({{-50.0f, 0.0f}, {50.0f, 0.0f}});
  return floor;
}

TEST(Collider2DTest, ShapesRestOnTheFloorAtTheirSize) {
  struct Case {
    const char* name;
    float restingY;  // height of the node once settled
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*make)(Node&);
  };
  const Case cases[] = {
      {"box 2x3", 1.5f,
       [](Node& n) {
         n.AddComponent<BoxCollider2D>().SetSize({2.0f, 3.0f});
       }},
      {"box lifted by its offset", 0.0f,
       [](Node& n) {
         // The size stays at the default 1x1. Its lower edge is then 0.5 above the node's origin
         // minus half the height, 0.5, so the node itself comes to rest at 0.
         auto& box = n.AddComponent<BoxCollider2D>();
         box.SetOffset({0.0f, 0.5f});
       }},
      {"circle r=0.75", 0.75f,
       [](Node& n) { n.AddComponent<CircleCollider2D>().SetRadius(0.75f); }},
      {"circle on a node scaled by 2", 1.0f,
       [](Node& n) {
         // The default radius of 0.5 times the scale of 2 gives a resting height of 1.
         n.SetLocalScale({2.0f, 2.0f, 1.0f});
         n.AddComponent<CircleCollider2D>();
       }},
      {"box scaled only in y", 1.5f,
       [](Node& n) {
         // Default height 1 times scale 3 makes the box 3 tall, so it rests at 1.5.
         n.SetLocalScale({1.0f, 3.0f, 1.0f});
         n.AddComponent<BoxCollider2D>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    MakeFloor(world);
    Node& node = world.CreateNode("body");
    node.SetPosition({0.0f, 4.0f, 0.0f});
    auto& body = node.AddComponent<Rigidbody2D>();
    // Without this a box could tip onto another side and rest at a different height.
    body.SetFreezeRotation(true);
    c.make(node);
    // A fixed step is 0.02 s, so this gives each body four seconds to fall and settle.
    StepFixed(world, 200);
    EXPECT_NEAR(node.Position().y, c.restingY, 0.02f);
  }
}

TEST(Collider2DTest, BouncinessDecidesHowHighABallComesBack) {
  auto peakAfterBounce = [](float bounciness) {
    World world;
    MakeFloor(world);
    Node& ball = world.CreateNode("ball");
    ball.SetPosition({0.0f, 2.0f, 0.0f});
    ball.AddComponent<Rigidbody2D>().SetAngularDrag(0.0f);
    auto& circle = ball.AddComponent<CircleCollider2D>();
    circle.SetMaterial({0.4f, bounciness});
    float peak = 0.0f;
    bool landed = false;
    // Steps one at a time, because the highest point lies somewhere between landing and the end of
    // the run.
    for (int i = 0; i < 150; ++i) {
      StepFixed(world, 1);
      float y = ball.Position().y;
      // A ball of default radius 0.5 rests at 0.5, so a height below 0.6 means it has reached the
      // floor. Without this flag the peak would simply be the starting height of 2.
      if (y < 0.6f) landed = true;
      if (landed) peak = std::max(peak, y);
    }
    return peak;
  };
  EXPECT_LT(peakAfterBounce(0.0f), 0.55f);
  EXPECT_GT(peakAfterBounce(1.0f), 1.8f);
}

TEST(Collider2DTest, FrictionDecidesWhetherABoxSlidesDownASlope) {
  auto slide = [](float friction) {
    World world;
    Node& slope = world.CreateNode("slope");
    // The line drops 1 for every 2 across, an angle of atan(0.5), about 26.6 degrees. The box is
    // turned by the same angle so that it lands flat. The tangent is 0.5, so the contact needs a
    // friction above 0.5 to hold the box.
    slope.AddComponent<EdgeCollider2D>().SetPoints({{-10.0f, 5.0f}, {10.0f, -5.0f}});
    Node& box = world.CreateNode("box");
    box.SetPosition({0.0f, 0.6f, 0.0f});
    box.SetRotation(QuatFromZ(-glm::degrees(std::atan(0.5f))));
    box.AddComponent<Rigidbody2D>();
    box.AddComponent<BoxCollider2D>().SetMaterial({friction, 0.0f});
    StepFixed(world, 50);
    return box.Position().x;
  };
  EXPECT_GT(slide(0.0f), 1.0f);
  EXPECT_LT(std::abs(slide(1.0f)), 0.05f);
}

// The box first rests at half its height, 0.5. Growing to 4 tall around the same centre puts its
// lower part 1.5 below the floor, and the following steps must push it up to rest at 2.
TEST(Collider2DTest, ChangingAShapeTakesEffectAtTheNextStep) {
  World world;
  MakeFloor(world);
  Node& node = world.CreateNode("box");
  node.SetPosition({0.0f, 2.0f, 0.0f});
  node.AddComponent<Rigidbody2D>().SetFreezeRotation(true);
  auto& box = node.AddComponent<BoxCollider2D>();
  StepFixed(world, 100);
  EXPECT_NEAR(node.Position().y, 0.5f, 0.02f);
  box.SetSize({1.0f, 4.0f});
  StepFixed(world, 100);
  EXPECT_NEAR(node.Position().y, 2.0f, 0.02f);
}

TEST(Collider2DTest, DisabledColliderLetsBodiesThrough) {
  World world;
  Node& floor = MakeFloor(world);
  auto& edge = *floor.GetComponent<EdgeCollider2D>();
  Node& node = world.CreateNode("box");
  node.SetPosition({0.0f, 1.0f, 0.0f});
  node.AddComponent<Rigidbody2D>();
  node.AddComponent<BoxCollider2D>();
  // Switched off before the first step, so the floor never holds the box. An active floor would
  // stop it at 0.5.
  edge.SetEnabled(false);
  StepFixed(world, 50);
  EXPECT_LT(node.Position().y, -1.0f);
}

TEST(Collider2DTest, TemplateDataBuildsTheBody) {
  auto parsed = Template::Parse(R"({
    "name": "crate", "position": [0, 3, 0],
    "components": [
      {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic", "gravityScale": 0.5,
                                         "mass": 2, "freezeRotation": true}},
      {"type": "BoxCollider2D", "fields": {"size": [2, 1], "offset": [0, 0.5],
                                           "material": {"friction": 0.1, "bounciness": 0.25}}},
      {"type": "CircleCollider2D", "fields": {"radius": 0.3}},
      {"type": "EdgeCollider2D", "fields": {"points": [[0, 0], [1, 1], [2, 0]]}}
    ]})",
                                "crate.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  World world;
  Node& crate = Instantiate(world, *parsed.value());
  auto* body = crate.GetComponent<Rigidbody2D>();
  auto* box = crate.GetComponent<BoxCollider2D>();
  // These two checks end the test here, because the lines below dereference both pointers.
  ASSERT_NE(body, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(body->BodyType(), RigidbodyType2D::Kinematic);
  EXPECT_EQ(body->GravityScale(), 0.5f);
  EXPECT_EQ(body->Mass(), 2.0f);
  EXPECT_TRUE(body->FreezeRotation());
  EXPECT_EQ(box->Size(), Vec2(2.0f, 1.0f));
  EXPECT_EQ(box->Offset(), Vec2(0.0f, 0.5f));
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(box->Material(), (PhysicsMaterial2D{0.1f, 0.25f}));
  EXPECT_EQ(crate.GetComponent<CircleCollider2D>()->Radius(), 0.3f);
  EXPECT_EQ(crate.GetComponent<EdgeCollider2D>()->Points().size(), 3u);
  EXPECT_EQ(box->AttachedRigidbody(), body);

  StepFixed(world, 20);
  EXPECT_EQ(crate.Position().y, 3.0f);  // kinematic: gravity does not move it

  // A copy of the live node has the same settings and a body of its own.
  Node* copy = Instantiate(crate);
  ASSERT_NE(copy, nullptr);
  auto* copiedBody = copy->GetComponent<Rigidbody2D>();
  EXPECT_EQ(copiedBody->BodyType(), RigidbodyType2D::Kinematic);
  EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->Material(), (PhysicsMaterial2D{0.1f, 0.25f}));
  // Ten steps of 0.02 s at speed 1 move the copy by 0.2. The original staying at x = 0 shows that
  // the two nodes do not share a body.
  copiedBody->SetVelocity({1.0f, 0.0f});
  StepFixed(world, 10);
  EXPECT_EQ(crate.Position().x, 0.0f);
  EXPECT_NEAR(copy->Position().x, 0.2f, 1e-4f);
}

}  // namespace
}  // namespace engine
