// Physics::OverlapSphere: layer masks, disabled and inactive colliders,
// triggers, bodies' colliders, and the order of the results.

#include <gtest/gtest.h>

#include <ostream>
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

// Where the ball's reach ends for each kind of shape, a hundredth inside and outside of it:
// a box is rounded at its edges and corners by its margin (0.04 for a unit box), a capsule is
// a segment with a radius, a rotated or scaled node turns and stretches its shape, and the
// colliders of a dynamic body (a compound of them) are each found for themselves.
struct ReachCase {
  const char* name;
  Vec3 centre;
  float radius;
  Names expected;
};

class ReachTest : public testing::TestWithParam<ReachCase> {
 protected:
  ReachTest() {
    Physics::Of(world).SetGravity({0.0f, 0.0f, 0.0f});
    MakeBox(world, "box", {0, 0, 0});
    Node& turned = MakeBox(world, "turned", {10, 0, 0}, {2, 1, 1}).GetNode();
    turned.SetEulerAngles({0, 0, 45});
    Node& stretched = MakeBox(world, "stretched", {20, 0, 0}).GetNode();
    stretched.SetLocalScale({4, 1, 1});
    Node& ball = world.CreateNode("ball");
    ball.SetPosition({30, 0, 0});
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    Node& bar = world.CreateNode("bar");
    bar.SetPosition({40, 0, 0});
    auto& capsule = bar.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(2.0f);
    capsule.SetDirection(CapsuleDirection::X);
    // A dynamic body of two colliders on children: a compound shape.
    Node& body = world.CreateNode("body");
    body.SetPosition({50, 0, 0});
    body.AddComponent<Rigidbody>().SetUseGravity(false);
    Node& left = world.CreateNode("left", &body);
    left.SetLocalPosition({-1, 0, 0});
    left.AddComponent<SphereCollider>().SetRadius(0.5f);
    Node& right = world.CreateNode("right", &body);
    right.SetLocalPosition({1, 0, 0});
    right.AddComponent<BoxCollider>();
    StepFixed(world, 1);
  }

  World world;
};

TEST_P(ReachTest, TheBallReachesTheShapeOnlyWhereItIs) {
  const ReachCase& c = GetParam();
  EXPECT_EQ(NamesOf(Physics::Of(world).OverlapSphere(c.centre, c.radius)), c.expected);
}

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}

// sqrt(2) and sqrt(3) times the distance to the rounded edge or corner, from the box's core.
constexpr float kEdge = 0.46f * 1.41421356f;
constexpr float kCorner = 0.46f * 1.73205081f;

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReachTest,
    testing::Values(
        ReachCase{"BoxFaceReached", {1.0f, 0.2f, 0.1f}, 0.51f, {"box"}},
        ReachCase{"BoxFaceMissed", {1.0f, 0.2f, 0.1f}, 0.49f, {}},
        ReachCase{"CentreInsideTheBox", {0.1f, 0.1f, 0.1f}, 0.01f, {"box"}},
        ReachCase{"BoxEdgeReached", {1, 1, 0}, 1.41421356f - kEdge - 0.04f + 0.01f, {"box"}},
        ReachCase{"BoxEdgeRoundedAway", {1, 1, 0}, 1.41421356f - 0.5f * 1.41421356f + 0.01f, {}},
        ReachCase{"BoxCornerReached", {1, 1, 1}, 1.73205081f - kCorner - 0.04f + 0.01f, {"box"}},
        ReachCase{"BoxCornerRoundedAway", {1, 1, 1}, 1.73205081f - kCorner - 0.04f - 0.01f, {}},
        // Turned by 45 degrees about z: its long axis runs up to the right.
        ReachCase{
            "TurnedBoxAlongItsAxis", {10.0f + 1.41421356f, 1.41421356f, 0.0f}, 1.01f, {"turned"}},
        ReachCase{"TurnedBoxMissedWhereItWouldBeUnturned", {10.9f, 0.0f, 0.0f}, 0.1f, {}},
        ReachCase{"StretchedBoxReachedAtItsEnd", {22.5f, 0.0f, 0.0f}, 0.51f, {"stretched"}},
        ReachCase{"StretchedBoxMissedPastItsEnd", {22.5f, 0.0f, 0.0f}, 0.49f, {}},
        ReachCase{"BallReached", {30.0f, 1.5f, 0.0f}, 1.01f, {"ball"}},
        ReachCase{"BallMissed", {30.0f, 1.5f, 0.0f}, 0.99f, {}},
        ReachCase{"CapsuleSideReached", {40.5f, 1.0f, 0.0f}, 0.76f, {"bar"}},
        ReachCase{"CapsuleSideMissed", {40.5f, 1.0f, 0.0f}, 0.74f, {}},
        ReachCase{"CapsuleEndReached", {42.0f, 0.0f, 0.0f}, 1.01f, {"bar"}},
        ReachCase{"CapsuleEndMissed", {42.0f, 0.0f, 0.0f}, 0.99f, {}},
        // A flat end at x = 41 would be 0.2 away; the round end is 0.25 away.
        ReachCase{"CapsuleEndIsRound", {41.2f, 0.22f, 0.0f}, 0.22f, {}},
        ReachCase{"CapsuleEndReachedRoundIt", {41.2f, 0.22f, 0.0f}, 0.26f, {"bar"}},
        ReachCase{"BodyBallChild", {48.0f, 0.0f, 0.0f}, 0.51f, {"left"}},
        ReachCase{"BodyBoxChild", {52.0f, 0.0f, 0.0f}, 0.51f, {"right"}},
        ReachCase{"BodyBothChildren", {50.0f, 0.0f, 0.0f}, 0.51f, {"left", "right"}},
        ReachCase{"BodyBetweenItsChildren", {50.0f, 0.0f, 0.0f}, 0.49f, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(OverlapTest, ReusesTheCallersList) {
  std::vector<Collider*> results{nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr};
  Physics::Of(world).OverlapSphere({0.0f, 0.0f, 0.0f}, 1.0f, Layer(2), results);
  EXPECT_EQ(NamesOf(results), Names{"book"});
}

}  // namespace
}  // namespace engine
