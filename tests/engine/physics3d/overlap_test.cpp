// Physics::OverlapSphere: layer masks, disabled and inactive colliders,
// triggers, bodies' colliders, and the order of the results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"

namespace engine {
namespace {

using test::MakeBox;
using test::StepFixed;
using Names = std::vector<std::string>;

constexpr int Layer(int layer) {
  return 1 << layer;
}

Names NamesOf(const std::vector<Collider*>& colliders) {
  Names names;
  for (const Collider* collider : colliders) names.push_back(collider->GetNode().Name());
  return names;
}

// Colliders around the origin, made in this order, plus a few that must never be found.
class OverlapTest : public testing::Test {
 protected:
  void SetUp() override {
    Physics::Of(world).SetGravity({0.0f, 0.0f, 0.0f});
    // Made first but not active yet: it ranks by when it first is.
    Node& lateNode = Add("late", 1, {0.0f, -0.5f, 0.0f});
    lateNode.SetActive(false);
    late = &lateNode.AddComponent<BoxCollider>();
    late->SetSize(Vec3(0.5f));
    late->SetEnabled(false);
    lateNode.SetActive(true);
    Add("cloth", 1, {0.6f, 0.0f, 0.0f}).AddComponent<BoxCollider>().SetSize(Vec3(0.5f));
    Add("book", 2, {-0.6f, 0.0f, 0.0f}).AddComponent<SphereCollider>().SetRadius(0.2f);
    Add("gem", 1, {0.0f, 0.6f, 0.0f}).AddComponent<BoxCollider>().SetTrigger(true);
    swallowed = &Add("swallowed", 1, {0.0f, 0.0f, 0.0f}).AddComponent<BoxCollider>();
    Add("off", 2, {0.0f, -0.6f, 0.0f}).AddComponent<SphereCollider>().SetEnabled(false);
    Node& thrown = Add("thrown", 3, {0.0f, 0.0f, 0.6f});
    thrown.AddComponent<Rigidbody>();
    thrown.AddComponent<CapsuleCollider>().SetRadius(0.2f);
    Add("far", 1, {5.0f, 0.0f, 0.0f}).AddComponent<BoxCollider>();
    Add("hidden", 1, {0.0f, 0.0f, -0.5f}).AddComponent<BoxCollider>();
    world.Find("hidden")->SetActive(false);
  }

  Node& Add(const std::string& name, int layer, Vec3 at) {
    Node& node = world.CreateNode(name);
    node.SetLayer(layer);
    node.SetPosition(at);
    return node;
  }

  Names Query(int mask) {
    return NamesOf(Physics::Of(world).OverlapSphere({0.0f, 0.0f, 0.0f}, 1.0f, mask));
  }

  World world;
  BoxCollider* late = nullptr;
  BoxCollider* swallowed = nullptr;
};

TEST_F(OverlapTest, FindsEnabledCollidersOnTheMaskedLayersInActivationOrder) {
  struct Case {
    const char* name;
    int mask;
    Names expected;
  };
  // "off" (layer 2) is disabled and "hidden" (layer 1) inactive: no mask finds them.
  const Case cases[] = {
      {"every layer", Physics::kAllLayers, {"cloth", "book", "gem", "swallowed", "thrown"}},
      {"layer 1 only (a trigger is found too)", Layer(1), {"cloth", "gem", "swallowed"}},
      {"layer 2 only (a disabled collider is not)", Layer(2), {"book"}},
      {"layers 2 and 3 (a body's collider)", Layer(2) | Layer(3), {"book", "thrown"}},
      {"a layer nobody is on", Layer(4), {}},
      {"no layer", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(c.mask), c.expected);
  }
}

TEST_F(OverlapTest, DisablingAColliderDropsItAtOnceAndReenablingKeepsItsPlace) {
  swallowed->SetEnabled(false);  // the vacuum disables what it takes
  EXPECT_EQ(Query(Layer(1)), (Names{"cloth", "gem"}));
  late->SetEnabled(true);
  swallowed->SetEnabled(true);
  EXPECT_EQ(Query(Layer(1)), (Names{"cloth", "gem", "swallowed", "late"}));
  world.Find("hidden")->SetActive(true);  // it was active once, before "late" was
  EXPECT_EQ(Query(Layer(1)), (Names{"cloth", "gem", "swallowed", "hidden", "late"}));
}

TEST_F(OverlapTest, DeactivatingOrDestroyingANodeTakesItsCollidersOutAtOnce) {
  Physics& physics = Physics::Of(world);
  StepFixed(world, 1);
  int objects = physics.ObjectCount();
  world.Find("cloth")->SetActive(false);
  EXPECT_EQ(physics.ObjectCount(), objects - 1);
  world.DestroyImmediate(*world.Find("thrown"));
  EXPECT_EQ(physics.ObjectCount(), objects - 2);
  EXPECT_EQ(Query(Physics::kAllLayers), (Names{"book", "gem", "swallowed"}));
}

TEST_F(OverlapTest, TheBallMustReachTheShape) {
  Physics& physics = Physics::Of(world);
  // The cloth box ends at x = 0.85: reached from x = 1.3 with radius 0.5, not 0.4.
  EXPECT_EQ(NamesOf(physics.OverlapSphere({1.3f, 0.0f, 0.0f}, 0.5f, Layer(1))), Names{"cloth"});
  EXPECT_EQ(NamesOf(physics.OverlapSphere({1.3f, 0.0f, 0.0f}, 0.4f, Layer(1))), Names{});
  EXPECT_TRUE(physics.OverlapSphere({0.0f, 0.0f, 0.0f}, 0.0f).empty());
}

TEST_F(OverlapTest, SeesCollidersWhereTheLastStepPutThem) {
  Physics& physics = Physics::Of(world);
  StepFixed(world, 1);
  Node& cloth = *world.Find("cloth");
  cloth.SetPosition({20.0f, 0.0f, 0.0f});
  EXPECT_EQ(NamesOf(physics.OverlapSphere({20.0f, 0.0f, 0.0f}, 1.0f, Layer(1))), Names{});
  StepFixed(world, 1);
  EXPECT_EQ(NamesOf(physics.OverlapSphere({20.0f, 0.0f, 0.0f}, 1.0f, Layer(1))), Names{"cloth"});
  Node& thrown = *world.Find("thrown");
  thrown.GetComponent<Rigidbody>()->SetVelocity({0.0f, 50.0f, 0.0f});
  StepFixed(world, 1);
  EXPECT_EQ(NamesOf(physics.OverlapSphere(thrown.Position(), 0.3f, Layer(3))), Names{"thrown"});
}

TEST_F(OverlapTest, ReusesTheCallersList) {
  std::vector<Collider*> results{nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr};
  Physics::Of(world).OverlapSphere({0.0f, 0.0f, 0.0f}, 1.0f, Layer(2), results);
  EXPECT_EQ(NamesOf(results), Names{"book"});
}

}  // namespace
}  // namespace engine
