// Cloth: settles under gravity, stays out of its capsules, keeps its shape while switched off.

#include "engine/fx/cloth.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics3d/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"

namespace engine::test {
namespace {

// Simulates hanging cloths in a World at 60 frames a second and checks their points, both relative
// to the node (LocalShape) and in the world (WorldPosition). AddCloth configures a cloth from JSON
// before attaching it, and Run steps the world while the cloth swings, settles or meets a capsule.
// Point 0 lies on the pinned top edge and the last point on the free bottom edge, so these two
// stand for the whole cloth in several checks.
constexpr float kFrame = 1.0f / 60.0f;

class ClothTest : public ::testing::Test {
 protected:
  Cloth& AddCloth(const char* fields = "{}", const Vec3& position = Vec3(0.0f)) {
    Node& node = world.CreateNode("Cloth");
    node.SetPosition(position);
    auto cloth = std::make_unique<Cloth>();
    auto read = ReadFieldsFromJson(fields, *cloth);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
    return static_cast<Cloth&>(node.AttachComponent(std::move(cloth)));
  }
  void Run(float seconds) {
    // The small margin keeps rounding from adding a frame: thirty additions of 1/60 may come to
    // just under 0.5, and a plain comparison would then step a 31st time.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) world.Step(kFrame);
  }
  static float MaxDistance(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    float most = 0.0f;
    // Compares point by point, so b must have at least as many points as a.
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, glm::distance(a[i], b[i]));
    return most;
  }
  World world;
};

TEST_F(ClothTest, HangsFromItsTopEdgeAndSettles) {
  // Starts lying flat, pointing at the camera, so it has to swing down.
  Cloth& cloth = AddCloth(R"({"width": 1, "height": 1, "resolution": 6})");
  cloth.GetNode().SetLocalEulerAngles({90, 0, 0});
  Run(6.0f);
  std::vector<Vec3> settled = cloth.LocalShape();
  Run(0.5f);
  EXPECT_LT(MaxDistance(settled, cloth.LocalShape()), 2e-3f) << "still moving after six seconds";
  size_t last = cloth.VertexCount() - 1;
  EXPECT_NEAR(cloth.WorldPosition(0).y, 0.0f, 1e-5f) << "the top edge is pinned";
  EXPECT_LT(cloth.WorldPosition(last).y, -0.9f) << "the bottom edge hangs below";
  EXPECT_NEAR(cloth.WorldPosition(last).z, 0.0f, 0.05f);
}

// A cloth whose steps no longer change it stops computing them; anything a step reads that
// changes afterwards must set it going again.
struct WakeCase {
  const char* name;
  void (*change)(Cloth& cloth, CapsuleCollider& bar);
};

// Makes GoogleTest show the case name in its messages instead of the raw bytes of the struct.
void PrintTo(const WakeCase& c, std::ostream* os) {
  *os << c.name;
}

class ClothRestTest : public ClothTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(ClothRestTest, ASettledClothGoesOnWhenWhatItReadsChanges) {
  Node& barNode = world.CreateNode("Bar");
  auto& bar = barNode.AddComponent<CapsuleCollider>();
  bar.SetCenter({0, -0.3f, 0.05f});
  bar.SetRadius(0.1f);
  bar.SetHeight(2.0f);
  bar.SetDirection(CapsuleDirection::X);
  // Kept off so that the cloth first settles without it. It also starts out of reach: it lies
  // along X around the origin and ends near x = 1, while the cloth hangs from x = 2.65 to 3.35.
  bar.SetEnabled(false);
  Cloth& cloth =
      AddCloth(R"({"width": 0.7, "height": 0.7, "resolution": 5, "iterations": 3})", {3, 0.5f, 0});
  cloth.colliders = {&bar};
  int frames = 0;
  // Gives up after 3600 frames, one minute, so a cloth that keeps moving fails the assertion
  // instead of looping for ever.
  for (; frames < 60 * 60 && !cloth.AtRest(); ++frames) world.Step(kFrame);
  ASSERT_TRUE(cloth.AtRest()) << "a hanging cloth comes to rest within a minute";
  EXPECT_GT(frames, 30) << "it stretches a little under its weight before it rests";
  const std::vector<Vec3> settled = cloth.LocalShape();
  EXPECT_LT(cloth.WorldPosition(cloth.VertexCount() - 1).y, -0.1f) << "it rests hanging down";
  Run(1.0f);
  // Exact equality is meant: a resting cloth computes no steps, so not even rounding may change a
  // point.
  EXPECT_EQ(cloth.LocalShape(), settled) << "at rest, it stays exactly as it was";

  GetParam().change(cloth, bar);
  world.Step(kFrame);
  EXPECT_FALSE(cloth.AtRest());
  Run(0.5f);
  EXPECT_NE(cloth.LocalShape(), settled);
  // The cloth is 0.7 wide and centred on its node, so point 0 belongs at x = -0.35 in node space,
  // wherever the change has put the node.
  EXPECT_NEAR(cloth.WorldPosition(0).y, cloth.GetNode().TransformPoint({-0.35f, 0, 0}).y, 1e-5f)
      << "the top edge goes with the node";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ClothRestTest,
    ::testing::Values(WakeCase{"NodeMoved",
                               [](Cloth& cloth, CapsuleCollider&) {
                                 cloth.GetNode().SetLocalPosition({4, 0.5f, 0});
                               }},
                      WakeCase{"ParentTurned",
                               [](Cloth& cloth, CapsuleCollider&) {
                                 Node& parent = cloth.GetWorld().CreateNode("Holder");
                                 cloth.GetNode().SetParent(&parent);
                                 // The turn is made on the node above, so the cloth has to notice
                                 // a change of its place in the world, not just of its own local
                                 // values.
                                 parent.SetLocalEulerAngles({0, 0, 30});
                               }},
                      WakeCase{"NodeScaled",
                               [](Cloth& cloth, CapsuleCollider&) {
                                 cloth.GetNode().SetLocalScale(Vec3(0.85f));
                               }},
                      WakeCase{"GravityChanged",
                               [](Cloth& cloth, CapsuleCollider&) {
                                 cloth.gravity = {3, -9.81f, 0};
                               }},
                      WakeCase{"StiffnessChanged",
                               [](Cloth& cloth, CapsuleCollider&) { cloth.stiffness = 0.3f; }},
                      WakeCase{"CapsuleGiven",
                               [](Cloth& cloth, CapsuleCollider&) {
                                 ClothCapsule capsule;
                                 capsule.center = {0, -0.5f, 0};
                                 capsule.radius = 0.15f;
                                 capsule.direction = 0;
                                 cloth.capsuleColliders = {capsule};
                               }},
                      WakeCase{"ColliderEnabled",
                               [](Cloth&, CapsuleCollider& bar) { bar.SetEnabled(true); }},
                      WakeCase{"ColliderMoved",
                               [](Cloth&, CapsuleCollider& bar) {
                                 bar.SetEnabled(true);
                                 // Puts the bar's centre at (3, 0.2, 0.05), right at the cloth,
                                 // which hangs from y = 0.5 down to about -0.2.
                                 bar.GetNode().SetPosition({3, 0.5f, 0});
                               }}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ClothTest, StaysOutOfItsCapsules) {
  Cloth& cloth = AddCloth(R"({"width": 1.2, "height": 1.2, "resolution": 8,
      "capsuleColliders": [{"center": [0, -0.6, 0.05], "radius": 0.25, "height": 3, "direction": 0}]})");
  Run(3.0f);
  bool pushed = false;
  for (size_t i = 0; i < cloth.VertexCount(); ++i) {
    Vec3 p = cloth.WorldPosition(i);
    // The capsule lies along X and is longer than the cloth is wide, so the distance to its axis
    // needs only y and z. The check below allows 0.02 of sinking in.
    float distance = glm::length(Vec2(p.y + 0.6f, p.z - 0.05f));
    EXPECT_GE(distance, 0.25f - 0.02f) << "point " << i << " is inside the capsule";
    // Hanging freely the cloth would stay near z = 0. The bar's far side is at 0.05 - 0.25 = -0.2,
    // so a point beyond -0.1 has been pushed round it.
    if (p.z < -0.1f) pushed = true;
  }
  EXPECT_TRUE(pushed) << "the cloth goes round the bar instead of through it";
}

TEST_F(ClothTest, StaysOutOfCapsuleColliderComponentsWhileTheyAreEnabled) {
  // The same bar as above, as a collider of the 3D physics on a node of its own.
  Node& bar = world.CreateNode("Bar");
  auto& capsule = bar.AddComponent<CapsuleCollider>();
  capsule.SetCenter({0, -0.6f, 0.05f});
  capsule.SetRadius(0.25f);
  capsule.SetHeight(3.0f);
  capsule.SetDirection(CapsuleDirection::X);
  auto inside = [](const Cloth& cloth) {
    int count = 0;
    for (size_t i = 0; i < cloth.VertexCount(); ++i) {
      Vec3 p = cloth.WorldPosition(i);
      if (glm::length(Vec2(p.y + 0.6f, p.z - 0.05f)) < 0.25f - 0.02f) ++count;
    }
    return count;
  };
  Cloth& held = AddCloth(R"({"width": 1.2, "height": 1.2, "resolution": 8,
      "capsuleColliders": [{"center": [0, 5, 0]}]})");
  held.SetCapsuleColliders({&capsule});
  EXPECT_TRUE(held.capsuleColliders.empty()) << "the given colliders replace the shapes";
  Cloth& free = AddCloth(R"({"width": 1.2, "height": 1.2, "resolution": 8})");
  free.colliders = {&capsule};
  // Off before the first step, so both cloths hang through the bar for a second. Switching it on
  // must then push the fabric out again, not merely keep it from entering.
  capsule.SetEnabled(false);
  Run(1.0f);
  EXPECT_GT(inside(free), 0) << "a disabled collider does not hold the fabric";
  capsule.SetEnabled(true);
  Run(3.0f);
  EXPECT_EQ(inside(held), 0);
}

TEST_F(ClothTest, SwitchedOffItKeepsItsShapeAndMovesWithItsNode) {
  Cloth& cloth = AddCloth(R"({"width": 1, "height": 1, "resolution": 6})");
  cloth.GetNode().SetLocalEulerAngles({60, 0, 0});
  Run(0.3f);  // mid-swing: the shape is neither flat nor hanging
  cloth.SetEnabled(false);
  std::vector<Vec3> kept = cloth.LocalShape();

  Node& node = cloth.GetNode();
  node.SetLocalPosition({3, 1, 0});
  node.SetLocalEulerAngles({0, 90, 0});
  node.SetLocalScale(Vec3(0.85f));
  Run(1.0f);
  // The local shape has to stay the same while the node is moved, turned and scaled, which means
  // that the world positions follow the node.
  EXPECT_LT(MaxDistance(kept, cloth.LocalShape()), 1e-5f);
  Vec3 expected = node.TransformPoint(kept.back());
  EXPECT_LT(glm::distance(cloth.WorldPosition(cloth.VertexCount() - 1), expected), 1e-4f);

  // Drawn where the kept shape is.
  std::vector<DrawInstance> drawn;
  cloth.CollectDraws({}, drawn);
  ASSERT_EQ(drawn.size(), 1u);
  // Model matrix times mesh point gives the drawn place in the world, so this holds whichever
  // space the mesh keeps its points in.
  Vec3 drawnLast = Vec3(drawn[0].model * Vec4(drawn[0].mesh->Positions().back(), 1.0f));
  EXPECT_LT(glm::distance(drawnLast, expected), 1e-4f);

  // Switched on again it goes on from that shape, at rest: the first step moves it little.
  cloth.SetEnabled(true);
  // The node was moved by several units while the cloth was off. If that move or the old swing
  // counted as speed, this one step would throw the points much further than 0.02.
  world.Step(0.02f);
  EXPECT_LT(MaxDistance(kept, cloth.LocalShape()), 0.02f);
}

TEST_F(ClothTest, InactiveNodeDrawsNothingAndDestroyedClothLeavesTheDrawList) {
  Cloth& cloth = AddCloth();
  std::vector<DrawInstance> drawn;
  cloth.GetNode().SetActive(false);
  cloth.CollectDraws({}, drawn);
  EXPECT_TRUE(drawn.empty());
  // Taken while the node is inactive: the cloth is still registered then and merely adds no draws.
  // Destroying it is what takes it off the list.
  size_t before = RenderSystem::Of(world).DrawableCount();
  world.DestroyImmediate(cloth.GetNode());
  EXPECT_EQ(RenderSystem::Of(world).DrawableCount(), before - 1);
}

TEST_F(ClothTest, CapsulesCanBeGivenToACopy) {
  Node& target = world.CreateNode("Drum");
  Cloth& cloth = AddCloth(R"({"resolution": 4})");
  ClothCapsule capsule;
  capsule.node = &target;
  capsule.radius = 0.4f;
  cloth.capsuleColliders = {capsule};
  Node* copy = Instantiate(cloth.GetNode());
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<Cloth>();
  ASSERT_EQ(copied->capsuleColliders.size(), 1u);
  EXPECT_EQ(copied->capsuleColliders[0].node.Get(), &target)
      << "a reference outside the copy is kept";
  // Resolution counts the points along a side, so 4 gives 4 x 4 = 16, and the copy has a full grid
  // of its own.
  EXPECT_EQ(copied->VertexCount(), 16u);
}

}  // namespace
}  // namespace engine::test
