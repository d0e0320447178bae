// Weak handles: a Ref reads as empty once its object is gone, even after the slot is reused.

#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "recorder.h"

namespace engine {
namespace {

using test::CallLog;
using test::Recorder;

TEST(RefTest, DefaultAndNullRefsAreEmpty) {
  Ref<Node> none;
  Ref<Node> null = nullptr;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none.Expired());
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_TRUE(none.Id().IsNone());
  // Empty refs compare equal however they were made.
  EXPECT_EQ(none, null);
}

TEST(RefTest, NodeRefEmptiesWhenTheNodeIsDestroyed) {
  World world;
  Node& node = world.CreateNode("gem");
  Ref<Node> ref = node;
  EXPECT_EQ(ref.Get(), &node);
  EXPECT_EQ(ref->Name(), "gem");
  world.Destroy(node);
  EXPECT_TRUE(ref) << "deferred: still there until the end of the frame";
  // Destroy only marks the node. The Step below finishes the frame, and that is when the ref
  // empties.
  world.Step(0.01f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST(RefTest, ComponentRefEmptiesWithItsComponentOrItsNode) {
  CallLog log;
  World world;
  Node& node = world.CreateNode("cat");
  Ref<Recorder> first = node.AddComponent<Recorder>(log, "first");
  Ref<Recorder> second = node.AddComponent<Recorder>(log, "second");
  // Removes one component and leaves its node and sibling in place, so only the first ref may
  // empty.
  world.DestroyImmediate(*first);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  // Taken before the node goes, because the reference itself must not be used afterwards.
  Ref<Node> nodeRef = node;
  world.DestroyImmediate(node);
  EXPECT_FALSE(second);
  EXPECT_FALSE(nodeRef);
}

TEST(RefTest, StaleRefStaysEmptyAfterItsSlotIsReused) {
  World world;
  Node& old = world.CreateNode("old");
  Ref<Node> stale = old;
  // Copied out while the node exists; it is the only record of the old slot once the node has been
  // destroyed.
  const ObjectId oldId = old.Id();
  world.DestroyImmediate(old);
  world.Step(0.01f);

  // Make objects until one lands in the freed slot.
  Node* reuser = nullptr;
  // The limit ends the search if the slot never comes back, and the assert below then reports it.
  for (int i = 0; i < 64 && !reuser; ++i) {
    Node& made = world.CreateNode("new");
    if (made.Id().index == oldId.index) reuser = &made;
  }
  ASSERT_NE(reuser, nullptr) << "the freed slot was never reused";
  // The index is the same by construction, so the generation is what tells the new node from the
  // old one.
  EXPECT_NE(reuser->Id().generation, oldId.generation);
  EXPECT_FALSE(stale);
  EXPECT_EQ(stale.Get(), nullptr);
  Ref<Node> fresh = *reuser;
  EXPECT_EQ(fresh.Get(), reuser);
  EXPECT_FALSE(fresh == stale);
}

TEST(RefTest, StaleComponentRefDoesNotResolveToANodeInItsOldSlot) {
  CallLog log;
  World world;
  Node& holder = world.CreateNode("holder");
  // Held as a base-type ref. Nodes and components draw their slots from the same range of indexes,
  // so a node can later land where this component was.
  Ref<Component> stale = holder.AddComponent<Recorder>(log, "r");
  const uint32_t index = stale.Id().index;
  world.DestroyImmediate(*stale);
  Node* reuser = nullptr;
  for (int i = 0; i < 64 && !reuser; ++i) {
    Node& made = world.CreateNode("node");
    if (made.Id().index == index) reuser = &made;
  }
  ASSERT_NE(reuser, nullptr) << "the freed slot was never reused";
  // A lookup by index alone would hand back a Node as if it were a Component.
  EXPECT_EQ(stale.Get(), nullptr);
  EXPECT_EQ(Ref<Node>(*reuser).Get(), reuser);
}

TEST(RefTest, RefRebuiltFromAnIdFollowsTheSameObject) {
  World world;
  Node& node = world.CreateNode("n");
  // The id by itself carries enough to find the object again, and the rebuilt ref still notices
  // its destruction.
  Ref<Node> rebuilt = Ref<Node>::FromId(Ref<Node>(node).Id());
  EXPECT_EQ(rebuilt.Get(), &node);
  world.DestroyImmediate(node);
  EXPECT_FALSE(rebuilt);
  EXPECT_FALSE(Ref<Node>::FromId(ObjectId{}));
}

TEST(RefTest, StandAloneNodeRefEmptiesWhenTheNodeIsDeleted) {
  // This node belongs to no world, so deleting it has to empty the ref directly, with no frame
  // step involved.
  auto node = std::make_unique<Node>("template");
  Ref<Node> ref = *node;
  EXPECT_TRUE(ref);
  node.reset();
  EXPECT_FALSE(ref);
}

TEST(RefTest, RefsConvertToBaseTypesCompareAndHashByObject) {
  CallLog log;
  World world;
  Node& node = world.CreateNode("n");
  Recorder& recorder = node.AddComponent<Recorder>(log, "r");
  Ref<Recorder> derived = recorder;
  Ref<Component> base = derived;
  EXPECT_EQ(base.Get(), &recorder);
  EXPECT_TRUE(base == Ref<Component>(recorder));
  EXPECT_TRUE(derived == &recorder);
  EXPECT_FALSE(Ref<Node>(node) == Ref<Node>(world.CreateNode("other")));

  // One ref was converted from the derived type and the other made directly. They must hash and
  // compare alike for the set to hold one element.
  std::unordered_set<Ref<Component>> set{base, Ref<Component>(recorder)};
  EXPECT_EQ(set.size(), 1u);
  // Clears this handle only; the object and the other refs to it are untouched.
  base.Reset();
  EXPECT_FALSE(base);
  EXPECT_TRUE(derived);
}

}  // namespace
}  // namespace engine
