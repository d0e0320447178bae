// The single-instance rule: the first copy is the instance; a later one removes its node, or
// only itself, and leaves the first untouched.

#include "framework/single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace Plinth {
namespace {

// What each copy did, in order, by the name of its node.
std::vector<std::string>& Calls() {
  // One list for the whole test program, created on first use. It outlives a single test, so the
  // fixture empties it before each one.
  static std::vector<std::string> calls;
  return calls;
}

// Logs the life of a component for both forms of the single-instance rule. Self is the concrete
// class, which derives from Recording and from one of the instance bases; the casts to Self reach
// ClaimInstance and IsInstance, which Recording does not have itself. Awake tries to claim the
// place, and the log then tells a winner from a refused copy by its lines.
template <class Self>
class Recording : public engine::Component {
 public:
  void Awake() override {
    // A refused copy is already being removed when the claim returns, so Awake leaves at once and
    // logs no claim.
    if (!static_cast<Self*>(this)->ClaimInstance()) return;
    Calls().push_back("claimed " + GetNode().Name());
  }
  // Shows which copies are still running after a world step; a removed duplicate must leave no
  // such line.
  void Update() override { Calls().push_back("update " + GetNode().Name()); }
  void OnDestroy() override {
    // Depends on the instance still counting as the instance while its OnDestroy runs. If the
    // place were given up earlier, its end would be logged as that of a duplicate.
    const bool instance = static_cast<Self*>(this)->IsInstance();
    Calls().push_back((instance ? "instance gone " : "duplicate gone ") + GetNode().Name());
  }
};

// The form whose duplicates take their node with them. The friend declaration gives Recording the
// same access as NodeService itself, including protected members of the SingleInstance base.
class NodeService final : public Recording<NodeService>, public SingleInstance<NodeService> {
  friend class Recording<NodeService>;
};

// The form whose duplicates remove just the component and leave the node standing.
class ComponentService final : public Recording<ComponentService>,
                               public SingleComponentInstance<ComponentService> {
  friend class Recording<ComponentService>;
};

// Any other component, to see what a removal takes along.
class Bystander final : public engine::Component {
 public:
  void Awake() override { Calls().push_back("bystander " + GetNode().Name()); }
};

using CallList = std::vector<std::string>;

// Each test gets its own world and an empty log. Lines written while an earlier world was torn
// down are dropped here too.
class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() { Calls().clear(); }
  engine::World _world;
};

// The child has no service of its own, yet it goes with its parent. Both references are checked
// before the world steps, so the removal must happen inside AddComponent and not at the end of a
// frame.
TEST_F(SingleInstanceTest, ALaterCopyRemovesItsWholeNodeAtOnceAndTheFirstGoesOn) {
  NodeService& first = _world.CreateNode("First").AddComponent<NodeService>();
  engine::Node& second = _world.CreateNode("Second");
  engine::Node& child = _world.CreateNode("Child");
  child.SetParent(&second);
  engine::Ref<engine::Node> secondRef(second);
  engine::Ref<engine::Node> childRef(child);
  second.AddComponent<NodeService>();
  second.AddComponent<Bystander>();  // added after: must never wake

  EXPECT_TRUE(secondRef.Expired());
  EXPECT_TRUE(childRef.Expired());
  EXPECT_EQ(NodeService::Instance(), &first);
  EXPECT_TRUE(first.IsInstance());
  _world.Step(1.0f / 60.0f);
  // The duplicate's end comes before the first update, and there is neither a bystander line nor
  // an update from Second.
  EXPECT_EQ(Calls(), (CallList{"claimed First", "duplicate gone Second", "update First"}));
}

// The bystander is added before the duplicate this time, so it has woken and must still be there
// after the duplicate is gone.
TEST_F(SingleInstanceTest, ALaterCopyRemovesOnlyItselfWhereItsFormSaysSo) {
  ComponentService& first = _world.CreateNode("First").AddComponent<ComponentService>();
  engine::Node& second = _world.CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<Bystander>();
  engine::Ref<ComponentService> duplicate(second.AddComponent<ComponentService>());

  EXPECT_TRUE(duplicate.Expired());
  ASSERT_FALSE(secondRef.Expired());
  EXPECT_TRUE(second.ActiveSelf());
  EXPECT_NE(second.GetComponent<Bystander>(), nullptr);
  EXPECT_EQ(ComponentService::Instance(), &first);
  _world.Step(1.0f / 60.0f);
  EXPECT_EQ(Calls(), (CallList{"claimed First", "bystander Second", "duplicate gone Second",
                               "update First"}));
}

// Removing the whole node would destroy the first copy as well when that copy sits on the same
// node or below it. In both cases the later copy gives up just itself, although NodeService
// otherwise removes nodes.
TEST_F(SingleInstanceTest, ACopyOnTheFirstCopysOwnNodeTakesOnlyItself) {
  engine::Node& parent = _world.CreateNode("Parent");
  engine::Node& node = _world.CreateNode("Node");
  node.SetParent(&parent);
  NodeService& first = node.AddComponent<NodeService>();
  engine::Ref<NodeService> onItsNode(node.AddComponent<NodeService>());
  engine::Ref<NodeService> onItsParent(parent.AddComponent<NodeService>());

  EXPECT_TRUE(onItsNode.Expired());
  EXPECT_TRUE(onItsParent.Expired());
  EXPECT_EQ(NodeService::Instance(), &first);
  EXPECT_TRUE(node.ActiveInHierarchy());
}

// The place is free as soon as DestroyImmediate returns, so the next copy claims it like a first
// one and no duplicate line is logged.
TEST_F(SingleInstanceTest, OnceTheFirstIsGoneTheNextCopyBecomesTheInstance) {
  engine::Node& first = _world.CreateNode("First");
  first.AddComponent<NodeService>();
  _world.DestroyImmediate(first);
  EXPECT_EQ(NodeService::Instance(), nullptr);

  NodeService& next = _world.CreateNode("Next").AddComponent<NodeService>();
  EXPECT_EQ(NodeService::Instance(), &next);
  EXPECT_EQ(Calls(), (CallList{"claimed First", "instance gone First", "claimed Next"}));
}

// The order of waking decides, not the order of creation. The sleeping copy was added first, but
// its Awake has not run, so the second one takes the place. Once activated, the sleeper is the
// duplicate and loses its node.
TEST_F(SingleInstanceTest, ACopyOnAnInactiveNodeClaimsNothingUntilItWakes) {
  engine::Node& sleeping = _world.CreateNode("Sleeping");
  sleeping.SetActive(false);
  sleeping.AddComponent<NodeService>();
  EXPECT_EQ(NodeService::Instance(), nullptr);

  NodeService& awake = _world.CreateNode("Awake").AddComponent<NodeService>();
  engine::Ref<engine::Node> sleepingRef(sleeping);
  sleeping.SetActive(true);
  EXPECT_TRUE(sleepingRef.Expired());
  EXPECT_EQ(NodeService::Instance(), &awake);
}

}  // namespace
}  // namespace Plinth
