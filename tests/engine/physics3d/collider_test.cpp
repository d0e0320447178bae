// 3D colliders: shapes and their sizes, scale, triggers that do not push,
// changes at run time, and building them from template data and copies.

#include "engine/physics3d/collider.h"

#include <gtest/gtest.h>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"
#include "engine/scene/template.h"

namespace engine {
namespace {

using test::MakeFloor;
using test::StepFixed;

// Each case gets its own world and is dropped on the same floor. The expected height is the
// distance from the node's origin down to the lowest point of the shape, since the floor's top is
// at y = 0.
TEST(ColliderTest, ShapesRestOnTheFloorAtTheirSize) {
  struct Case {
    const char* name;
    float restingY;  // height of the node once settled
    // A plain function pointer, so the lambdas in the table cannot capture anything and must do
    // all their setup through the node.
    void (*make)(Node&);
  };
  const Case cases[] = {
      {"box 1x3x1", 1.5f,
       [](Node& n) {
         n.AddComponent<BoxCollider>().SetSize({1.0f, 3.0f, 1.0f});
       }},
      {"box raised by its centre", 0.0f,
       [](Node& n) {
         // The raised centre puts the bottom face at the node's own origin: half the default
         // height, 0.5, minus the offset of 0.5 gives 0.
         n.AddComponent<BoxCollider>().SetCenter({0.0f, 0.5f, 0.0f});
       }},
      {"thin box", 0.025f,
       [](Node& n) {
         n.AddComponent<BoxCollider>().SetSize({2.0f, 0.05f, 2.0f});
       }},
      {"sphere r=0.75", 0.75f, [](Node& n) { n.AddComponent<SphereCollider>().SetRadius(0.75f); }},
      {"sphere on a node scaled by 2", 1.0f,
       [](Node& n) {
         // The node's scale multiplies the default radius of 0.5, giving 1.0.
         n.SetLocalScale(Vec3(2.0f));
         n.AddComponent<SphereCollider>();
       }},
      {"upright capsule, height 3", 1.5f,
       [](Node& n) {
         auto& capsule = n.AddComponent<CapsuleCollider>();
         // The height includes the rounded ends, so half of 3 is the whole distance from centre to
         // tip.
         capsule.SetHeight(3.0f);
       }},
      {"capsule lying along x", 0.5f,
       [](Node& n) { n.AddComponent<CapsuleCollider>().SetDirection(CapsuleDirection::X); }},
      {"box scaled only in y", 1.5f,
       [](Node& n) {
         n.SetLocalScale({1.0f, 3.0f, 1.0f});
         n.AddComponent<BoxCollider>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    MakeFloor(world);
    Node& node = world.CreateNode("body");
    node.SetPosition({0.0f, 4.0f, 0.0f});
    node.AddComponent<Rigidbody>();
    c.make(node);
    StepFixed(world, 200);
    EXPECT_NEAR(node.Position().y, c.restingY, 0.03f);
  }
}

TEST(ColliderTest, TriggerLetsBodiesThrough) {
  World world;
  auto& floor = MakeFloor(world);
  floor.SetTrigger(true);
  Node& crate = world.CreateNode("crate");
  crate.SetPosition({0.0f, 1.0f, 0.0f});
  crate.AddComponent<Rigidbody>();
  crate.AddComponent<BoxCollider>();
  StepFixed(world, 60);
  // The floor fills y from -1 to 0, so a crate centred below -2 has left it completely rather than
  // just sunk in.
  EXPECT_LT(crate.Position().y, -2.0f);
}

TEST(ColliderTest, ChangingAShapeTakesEffectAtTheNextStep) {
  World world;
  auto& floor = MakeFloor(world);
  Node& crate = world.CreateNode("crate");
  crate.SetPosition({0.0f, 2.0f, 0.0f});
  crate.AddComponent<Rigidbody>();
  auto& box = crate.AddComponent<BoxCollider>();
  StepFixed(world, 100);
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.03f);
  // The crate has settled at 0.5, so the taller box suddenly reaches down to -1.5, inside the
  // floor. Nothing else touches the body: the new size alone must get it pushed up to 2.0, half
  // the new height.
  box.SetSize({1.0f, 4.0f, 1.0f});
  StepFixed(world, 100);
  EXPECT_NEAR(crate.Position().y, 2.0f, 0.03f);
  floor.SetTrigger(true);  // the floor stops holding things
  StepFixed(world, 60);
  EXPECT_LT(crate.Position().y, 0.0f);
}

TEST(ColliderTest, FixedColliderFollowsItsNode) {
  World world;
  auto& floor = MakeFloor(world);
  Node& crate = world.CreateNode("crate");
  crate.SetPosition({0.0f, 1.0f, 0.0f});
  crate.AddComponent<Rigidbody>();
  crate.AddComponent<BoxCollider>();
  StepFixed(world, 60);
  // The floor is 1 thick, so its top is now at -3 and the crate comes to rest half its size above
  // that, at -2.5.
  floor.GetNode().SetPosition({0.0f, -3.5f, 0.0f});
  StepFixed(world, 100);
  EXPECT_NEAR(crate.Position().y, -2.5f, 0.03f);
}

TEST(ColliderTest, TemplateDataBuildsTheColliders) {
  auto parsed = Template::Parse(R"({
    "name": "gem", "layer": 6,
    "components": [
      {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false, "mass": 3}},
      {"type": "BoxCollider", "fields": {"size": [1, 2, 3], "isTrigger": true, "center": [0, 1, 0]}},
      {"type": "SphereCollider", "enabled": false, "fields": {"radius": 0.25,
                                                              "material": {"bounciness": 0.5}}},
      {"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 1.5, "direction": "Z"}}
    ]})",
                                "gem.json");
  // Stops the test here on a parse error, because the value is dereferenced below.
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  World world;
  Node& gem = Instantiate(world, *parsed.value());
  auto* body = gem.GetComponent<Rigidbody>();
  auto* box = gem.GetComponent<BoxCollider>();
  auto* sphere = gem.GetComponent<SphereCollider>();
  auto* capsule = gem.GetComponent<CapsuleCollider>();
  ASSERT_TRUE(body && box && sphere && capsule);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->UseGravity());
  EXPECT_EQ(body->Mass(), 3.0f);
  EXPECT_EQ(box->Size(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(box->IsTrigger());
  EXPECT_EQ(box->Center(), Vec3(0.0f, 1.0f, 0.0f));
  EXPECT_FALSE(sphere->Enabled());
  // The data sets only bounciness, so 0.6 is what the other field keeps when it is left out.
  EXPECT_EQ(sphere->Material(), (PhysicsMaterial{0.6f, 0.5f}));
  EXPECT_EQ(capsule->Direction(), CapsuleDirection::Z);
  EXPECT_EQ(capsule->Height(), 1.5f);
  EXPECT_EQ(box->AttachedRigidbody(), body);

  Physics& physics = Physics::Of(world);
  const int everyLayer = Physics::kAllLayers;
  // The probe covers y from -0.05 to 0.25. The box spans 0 to 2 and counts although it is a
  // trigger; the disabled sphere would overlap too, so a count of 2 also shows that it is left
  // out. No step has run yet, so new colliders can be queried at once.
  EXPECT_EQ(physics.OverlapSphere({0.0f, 0.1f, 0.0f}, 0.15f, everyLayer).size(),
            2u);  // box, capsule
  // The mask selects layer 5 alone, and the gem is on layer 6.
  EXPECT_EQ(physics.OverlapSphere({0.0f, 0.1f, 0.0f}, 0.15f, 1 << 5).size(), 0u);

  // A copy of the live node has the same settings and objects of its own.
  Node* copy = Instantiate(gem, {10.0f, 0.0f, 0.0f}, kIdentity);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->GetComponent<BoxCollider>()->IsTrigger());
  EXPECT_FALSE(copy->GetComponent<SphereCollider>()->Enabled());
  EXPECT_EQ(copy->Layer(), 6);
  // The copy stands 10 units away, so this probe cannot reach the original's colliders.
  EXPECT_EQ(physics.OverlapSphere({10.0f, 0.1f, 0.0f}, 0.15f).size(), 2u);
  EXPECT_EQ(physics.ObjectCount(), 4);
}

}  // namespace
}  // namespace engine
