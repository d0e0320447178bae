// The pools manager: one pool per template type, its lookups and its three start-up errors.

#include "framework/pools/pools_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/enum_names.h"
#include "pool_test_support.h"

namespace Plinth {

// The enumerator names equal the type strings used on the templates, which is what lets a pool be
// looked up by enum value.
enum class Prop { Crate, Barrel };
ENGINE_ENUM(Prop, Crate, Barrel)

namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;

class PoolsManagerTest : public ::testing::Test {
 protected:
  // A template node named name whose type string is type (none: no typed component).
  engine::Node& Template(const std::string& name, const std::string& type) {
    // The template is inactive, so its copies start inactive as well. An empty type adds no probe,
    // which leaves the node with nothing to read a type from.
    engine::Node& node = _world.CreateNode(name);
    node.SetActive(false);
    if (!type.empty()) node.AddComponent<test::PoolProbe>().type = type;
    return node;
  }

  // A manager made on an inactive node so its data is in place when it wakes.
  PoolsManager& Manager(std::vector<engine::Ref<engine::Node>> templates, int perType = 2,
                        bool withChild = false) {
    engine::Node& node = _world.CreateNode("Pools");
    node.SetActive(false);
    // The child has to exist before the node wakes, because the manager checks for children at
    // that point.
    if (withChild) _world.CreateNode("Child", &node);
    auto& manager = node.AddComponent<PoolsManager>();
    manager.SetTemplatesForPooling(std::move(templates));
    manager.SetInitialCountPerType(perType);
    // Waking builds the pools before this call returns, so tests can query the manager straight
    // away without stepping the world.
    node.SetActive(true);
    return manager;
  }

  // Counts root nodes with the name "Pool", independently of the manager's own lookup. That way a
  // pool without a type key is still counted.
  size_t PoolNodes() const {
    size_t count = 0;
    for (engine::Node* root : _world.Roots()) count += root->Name() == "Pool" ? 1 : 0;
    return count;
  }

  engine::LogCapture _log;
  engine::World _world;
};

TEST_F(PoolsManagerTest, EachTemplateGetsAPoolUnderItsTypeInListOrder) {
  // Node names and types differ on purpose: lookups go by type, while copies are named after the
  // template node.
  PoolsManager& manager = Manager({Template("BigCrate", "Crate"), Template("OldBarrel", "Barrel")});
  EXPECT_EQ(manager.AvailableTypes(), (Names{"Crate", "Barrel"}));
  EXPECT_EQ(PoolNodes(), 2u);
  ASSERT_NE(manager.FindPool("Crate"), nullptr);
  EXPECT_EQ(manager.FindPool("Crate")->Count(), 2u);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);

  auto prefab = manager.GetPrefab("Barrel");
  ASSERT_TRUE(prefab.ok());
  EXPECT_EQ(prefab.value()->Name(), "OldBarrel");
  auto copy = manager.Get("Crate");
  ASSERT_TRUE(copy.ok());
  // Two copies were made, with indexes 0 and 1, and the higher one goes out first.
  EXPECT_EQ(copy.value()->Name(), "Pooled_BigCrate_1");
  auto typed = manager.Get<test::PoolProbe>("Barrel");
  ASSERT_TRUE(typed.ok());
  EXPECT_EQ(typed.value()->type, "Barrel");
  // The typed Get above already took index 1 of the barrels, so index 0 is left for this call.
  auto byEnum = manager.Get<test::PoolProbe, Prop>(Prop::Barrel);
  ASSERT_TRUE(byEnum.ok());
  EXPECT_EQ(byEnum.value()->GetNode().Name(), "Pooled_OldBarrel_0")
      << "an enumeration value goes by its name";
}

TEST_F(PoolsManagerTest, ATypeWithoutAPoolIsAnErrorForTheCaller) {
  PoolsManager& manager = Manager({Template("BigCrate", "Crate")});
  // The manager answers with a result that holds an error text naming the type, where a pool's own
  // Get would give a null pointer. Callers must check ok() before reading the value.
  auto missing = manager.Get("Lamp");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("'Lamp'"), std::string::npos) << missing.error();
  EXPECT_FALSE(manager.GetPrefab("Lamp").ok());
  EXPECT_FALSE(manager.Get<test::PoolProbe>("Lamp").ok());
}

TEST_F(PoolsManagerTest, ReturnAndRemoveGoThroughTheTypeOfTheNodeAndOtherwiseAnswerFalse) {
  PoolsManager& manager = Manager({Template("BigCrate", "Crate")});
  engine::Node* copy = manager.Get("Crate").value();
  engine::Node& untyped = _world.CreateNode("Untyped");
  // This node does have a type, but no pool is kept under "Lamp". The untyped node fails one stage
  // earlier, when its type is looked up.
  engine::Node& foreign = Template("Lamp", "Lamp");
  EXPECT_FALSE(manager.Return(untyped));
  EXPECT_FALSE(manager.Return(foreign));
  EXPECT_FALSE(manager.Remove(untyped));
  EXPECT_TRUE(manager.Return(*copy));
  EXPECT_FALSE(manager.Return(*copy)) << "the pool says no the second time";
  // The copy is free by now and can still be removed, taking the pool from 2 copies to 1.
  EXPECT_TRUE(manager.Remove(*copy));
  EXPECT_EQ(manager.FindPool("Crate")->Count(), 1u);
}

TEST_F(PoolsManagerTest, ReturnAllAndRemoveAllReachEveryPool) {
  // One copy per type, so taking one from each leaves both free lists empty before ReturnAll.
  PoolsManager& manager =
      Manager({Template("BigCrate", "Crate"), Template("OldBarrel", "Barrel")}, 1);
  ASSERT_TRUE(manager.Get("Crate").ok());
  ASSERT_TRUE(manager.Get("Barrel").ok());
  manager.ReturnAll();
  EXPECT_EQ(manager.FindPool("Crate")->ActiveCount(), 0u);
  EXPECT_EQ(manager.FindPool("Barrel")->ActiveCount(), 0u);
  manager.RemoveAll();
  EXPECT_EQ(manager.FindPool("Crate")->Count(), 0u);
  EXPECT_EQ(manager.FindPool("Barrel")->Count(), 0u);
}

TEST_F(PoolsManagerTest, ANodeWithChildrenMakesNoPoolsAndSwitchesTheManagerOff) {
  // The template itself is valid, so the child is the sole reason for the refusal. The check comes
  // before any pool is made, hence no pool nodes are left behind.
  PoolsManager& manager = Manager({Template("BigCrate", "Crate")}, 2, true);
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "Remove all children from this game object: Pools"));
  EXPECT_FALSE(manager.Enabled());
  EXPECT_TRUE(manager.AvailableTypes().empty());
  EXPECT_EQ(PoolNodes(), 0u);
}

TEST_F(PoolsManagerTest, ASecondTemplateOfTheSameNameIsSkippedWithAnErrorNamingIt) {
  // The types differ but the node names match, and the name alone decides: the second template
  // gets neither a pool nor a key, so "Barrel" is absent.
  PoolsManager& manager = Manager({Template("BigCrate", "Crate"), Template("BigCrate", "Barrel")});
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "'BigCrate'"));
  EXPECT_EQ(manager.AvailableTypes(), Names{"Crate"});
  EXPECT_EQ(PoolNodes(), 1u);
}

TEST_F(PoolsManagerTest, ATemplateWithoutATypeOrWithATakenTypeKeepsItsPoolWithoutAKey) {
  // Two different causes end in the same error: "Plain" has no type at all, and "SmallCrate" has
  // one that is already taken. The first template keeps the key, so "Crate" still leads to
  // BigCrate.
  PoolsManager& manager = Manager(
      {Template("BigCrate", "Crate"), Template("Plain", ""), Template("SmallCrate", "Crate")});
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "No type found on template 'Plain'"));
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "No type found on template 'SmallCrate'"));
  EXPECT_EQ(manager.AvailableTypes(), Names{"Crate"});
  EXPECT_EQ(PoolNodes(), 3u) << "the pools are made before the type is read";
  EXPECT_EQ(manager.GetPrefab("Crate").value()->Name(), "BigCrate");
}

TEST_F(PoolsManagerTest, AnEmptyTemplateSlotIsReportedAndMakesNoPool) {
  // Slots are numbered from 0 in the message, and an empty one does not stop the templates after
  // it.
  PoolsManager& manager = Manager({engine::Ref<engine::Node>(), Template("BigCrate", "Crate")});
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "Template slot 0"));
  EXPECT_EQ(manager.AvailableTypes(), Names{"Crate"});
  EXPECT_EQ(PoolNodes(), 1u);
}

TEST_F(PoolsManagerTest, CopiesPerTypeDefaultToFour) {
  // Built by hand because the Manager helper sets a count each time, which would hide the default.
  engine::Node& node = _world.CreateNode("Pools");
  node.SetActive(false);
  auto& manager = node.AddComponent<PoolsManager>();
  manager.SetTemplatesForPooling({Template("BigCrate", "Crate")});
  node.SetActive(true);
  EXPECT_EQ(manager.FindPool("Crate")->Count(), 4u);
}

}  // namespace
}  // namespace Plinth
