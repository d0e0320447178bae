// A pool of copies of one template: naming, free list order, growth, returns and removals.

#include "framework/pools/pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "framework/pools/poolable_element.h"
#include "pool_test_support.h"

namespace Plinth {
namespace {

using Names = std::vector<std::string>;
using test::Journal;

// Member order matters: the log capture is built first and destroyed last, so it also covers the
// world's teardown, and the template reference can be set only once the world exists.
class PoolTest : public ::testing::Test {
 protected:
  // The journal is one list for the whole process, so it is emptied here to drop entries from
  // earlier tests and from setting up the template.
  PoolTest() : _template(_world.CreateNode("Crate")) {
    _template.AddComponent<test::PoolProbe>();
    Journal().clear();
  }

  static Names NamesOf(const std::vector<engine::Node*>& nodes) {
    Names names;
    for (const engine::Node* node : nodes) names.push_back(node->Name());
    return names;
  }

  engine::LogCapture _log;
  engine::World _world;
  engine::Node& _template;
};

TEST_F(PoolTest, CreateWithDefaultsMakesFourFreeNamedCopiesUnderANodeCalledPool) {
  Pool& pool = Pool::Create(_world, _template);
  EXPECT_EQ(pool.GetNode().Name(), "Pool");
  EXPECT_EQ(pool.GetNode().Parent(), nullptr);
  EXPECT_FALSE(pool.GetNode().SurvivesSceneLoad());
  EXPECT_EQ(pool.Prefab(), &_template);
  // Items() lists copies in creation order, with the index counted from 0; the order in which they
  // are handed out is a different one.
  EXPECT_EQ(NamesOf(pool.Items()),
            (Names{"Pooled_Crate_0", "Pooled_Crate_1", "Pooled_Crate_2", "Pooled_Crate_3"}));
  EXPECT_EQ(pool.InactiveCount(), 4u);
  EXPECT_EQ(pool.ActiveCount(), 0u);
  for (engine::Node* copy : pool.Items()) {
    EXPECT_EQ(copy->Parent(), &pool.GetNode());
    EXPECT_FALSE(copy->ActiveSelf());
    // The template carries no PoolableElement, so finding one shows that the pool added it to the
    // copy and linked it to itself.
    auto* element = copy->GetComponent<PoolableElement>();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Pool(), &pool);
  }
  // Copies of an active template ran their deactivation when they were made free, unnotified.
  EXPECT_EQ(Journal(), (Names{"disable Pooled_Crate_0", "disable Pooled_Crate_1",
                              "disable Pooled_Crate_2", "disable Pooled_Crate_3"}));
}

TEST_F(PoolTest, CopiesOfAnInactiveTemplateNeedNoDeactivation) {
  _template.SetActive(false);
  // Switching the template off writes its own "disable Crate" entry, which must go before the
  // copies are judged.
  Journal().clear();
  Pool& pool = Pool::Create(_world, _template, 2, "Crates");
  EXPECT_EQ(pool.GetNode().Name(), "Crates");
  EXPECT_EQ(pool.InactiveCount(), 2u);
  EXPECT_TRUE(Journal().empty());
}

// The free list works as a stack. It starts as 0, 1, 2, 3, so 3 and then 2 go out; returning 3
// puts it on the end again and the next Get takes it.
TEST_F(PoolTest, TheMostRecentlyReturnedCopyIsHandedOutFirst) {
  Pool& pool = Pool::Create(_world, _template);
  engine::Node* first = pool.Get();
  EXPECT_EQ(first->Name(), "Pooled_Crate_3") << "the end of the free list goes first";
  engine::Node* second = pool.Get();
  EXPECT_EQ(second->Name(), "Pooled_Crate_2");
  ASSERT_TRUE(pool.Return(*first));
  EXPECT_EQ(pool.Get(), first);
  // Count covers free and handed-out copies together, so it stays at 4 while copies move between
  // the two.
  EXPECT_EQ(pool.Count(), 4u);
}

TEST_F(PoolTest, AnEmptyFreeListGrowsByOneActiveNotifiedCopyWithTheNextIndex) {
  Pool& pool = Pool::Create(_world, _template, 1);
  // Takes the single copy made at creation, index 0, so the next Get finds nothing free and has to
  // build index 1.
  pool.Get();
  Journal().clear();
  engine::Node* grown = pool.Get();
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->Name(), "Pooled_Crate_1");
  EXPECT_TRUE(grown->ActiveSelf());
  EXPECT_EQ(Journal(), (Names{"activated Pooled_Crate_1 (active)"}))
      << "activation comes before the notice";
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.ActiveCount(), 2u);
}

TEST_F(PoolTest, HandingOutActivatesBeforeNotifyingAndReturningDeactivatesFirst) {
  Pool& pool = Pool::Create(_world, _template, 1);
  Journal().clear();
  engine::Node* copy = pool.Get();
  ASSERT_TRUE(pool.Return(*copy));
  // The word in brackets is the node's state at the moment of the notice. It shows that a copy is
  // already active when told so, and already inactive when told of its return.
  EXPECT_EQ(Journal(), (Names{"activated Pooled_Crate_0 (active)", "disable Pooled_Crate_0",
                              "deactivated Pooled_Crate_0 (inactive)"}));
}

TEST_F(PoolTest, ReturningTwiceIsRefusedTheSecondTimeAndNotifiesOnce) {
  Pool& pool = Pool::Create(_world, _template, 1);
  engine::Node* copy = pool.Get();
  Journal().clear();
  EXPECT_TRUE(pool.Return(*copy));
  // Refusing the second return keeps the copy from entering the free list twice, where two callers
  // could later be given the same node.
  EXPECT_FALSE(pool.Return(*copy));
  EXPECT_EQ(Journal(), (Names{"disable Pooled_Crate_0", "deactivated Pooled_Crate_0 (inactive)"}));
  EXPECT_EQ(pool.InactiveCount(), 1u);
}

TEST_F(PoolTest, NodesThePoolDidNotHandOutOrMakeAreRefused) {
  Pool& pool = Pool::Create(_world, _template, 2);
  engine::Node& stranger = _world.CreateNode("Stranger");
  // This copy belongs to the pool but was not handed out, so Return refuses it just as it refuses
  // a stranger.
  engine::Node* freeCopy = pool.Items().front();
  EXPECT_FALSE(pool.Return(stranger));
  EXPECT_FALSE(pool.Return(*freeCopy));
  EXPECT_FALSE(pool.Remove(stranger));
  EXPECT_FALSE(pool.Remove(_template));
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.InactiveCount(), 2u);
}

TEST_F(PoolTest, RemovingAHandedOutCopyGivesItBackBeforeDestroyingIt) {
  Pool& pool = Pool::Create(_world, _template, 2);
  engine::Node* copy = pool.Get();
  engine::Ref<engine::Node> ref(copy);
  Journal().clear();
  // Removing a copy in use takes the path of a return first, so its components get the usual
  // deactivation notice. The counts drop immediately, while the node itself lives until the next
  // step.
  EXPECT_TRUE(pool.Remove(*copy));
  EXPECT_EQ(Journal(), (Names{"disable Pooled_Crate_1", "deactivated Pooled_Crate_1 (inactive)"}));
  EXPECT_EQ(pool.Count(), 1u);
  EXPECT_EQ(pool.ActiveCount(), 0u);
  EXPECT_EQ(pool.InactiveCount(), 1u);
  _world.Step(1.0f / 60.0f);
  EXPECT_TRUE(ref.Expired());
  EXPECT_EQ(NamesOf(pool.Items()), Names{"Pooled_Crate_0"});
}

TEST_F(PoolTest, RemovingAFreeCopyDestroysItWithoutANotice) {
  Pool& pool = Pool::Create(_world, _template, 2);
  // The last item is also the next one due out of the free list. The final Get must therefore
  // yield index 0, which shows that the removed copy left that list too.
  engine::Node* copy = pool.Items().back();
  engine::Ref<engine::Node> ref(copy);
  Journal().clear();
  EXPECT_TRUE(pool.Remove(*copy));
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(pool.InactiveCount(), 1u);
  _world.Step(1.0f / 60.0f);
  EXPECT_TRUE(ref.Expired());
  EXPECT_EQ(pool.Get()->Name(), "Pooled_Crate_0");
}

TEST_F(PoolTest, AFreeCopyDestroyedFromOutsideIsReplacedByANewCopy) {
  Pool& pool = Pool::Create(_world, _template, 1);
  engine::Ref<engine::Node> lost(pool.Items().front());
  // The pool is not told about this. Get has to notice the dead entry by itself, drop it and then
  // grow, because nothing else is free.
  _world.DestroyImmediate(*lost);
  engine::Node* copy = pool.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(pool.Count(), 1u) << "the lost copy is forgotten";
}

TEST_F(PoolTest, AFreeCopyDestroyedFromOutsideDoesNotHideTheOtherFreeCopies) {
  Pool& pool = Pool::Create(_world, _template, 3);
  _world.Destroy(*pool.Items().back());  // the next to be handed out
  _world.Step(1.0f / 60.0f);
  engine::Node* copy = pool.Get();
  ASSERT_NE(copy, nullptr);
  // Of indexes 0, 1 and 2 the last is lost, so Get passes over it and takes 1. Count goes from 3
  // to 2.
  EXPECT_EQ(copy->Name(), "Pooled_Crate_1") << "a free copy is there; no new one is made";
  EXPECT_EQ(pool.Count(), 2u);
}

TEST_F(PoolTest, ReturnAllAndRemoveAllTakeEveryCopy) {
  Pool& pool = Pool::Create(_world, _template, 2);
  pool.Get();
  pool.Get();
  // The third Get exceeds the two prepared copies and grows the pool to 3, so ReturnAll also has
  // to reach a copy made later.
  pool.Get();
  pool.ReturnAll();
  EXPECT_EQ(pool.ActiveCount(), 0u);
  EXPECT_EQ(pool.InactiveCount(), 3u);
  // One copy is out and two are free when RemoveAll runs, so it is tested on both kinds at once.
  pool.Get();
  pool.RemoveAll();
  EXPECT_EQ(pool.Count(), 0u);
  EXPECT_EQ(pool.ActiveCount(), 0u);
  EXPECT_EQ(pool.InactiveCount(), 0u);
  _world.Step(1.0f / 60.0f);
  EXPECT_EQ(pool.GetNode().ChildCount(), 0u);
}

TEST_F(PoolTest, TheElementOfACopyReturnsAndRemovesThroughItsPoolAndRaisesItsEvents) {
  // A template without PoolProbe is needed here: notices go to the first IPoolable on a copy, and
  // the probe would receive them in place of the element.
  engine::Node& plain = _world.CreateNode("Plain");
  Pool& pool = Pool::Create(_world, plain, 1);
  auto* element = pool.Items().front()->GetComponent<PoolableElement>();
  ASSERT_NE(element, nullptr);
  Names heard;
  element->OnActivatedEvent.Add([&] { heard.push_back("activated"); });
  element->OnDeactivatedEvent.Add([&] { heard.push_back("deactivated"); });
  EXPECT_FALSE(element->Return()) << "a free copy cannot be given back";
  ASSERT_EQ(pool.Get(), &element->GetNode());
  EXPECT_TRUE(element->Return());
  EXPECT_EQ(heard, (Names{"activated", "deactivated"}));
  // The copy is free again at this point; unlike Return, Remove accepts that.
  EXPECT_TRUE(element->Remove());
  EXPECT_EQ(pool.Count(), 0u);
}

TEST_F(PoolTest, ACopyOfAPooledCopyCarriesOneElementThatKnowsTheNewPool) {
  Pool& first = Pool::Create(_world, _template, 1);
  // The source already carries an element tied to the first pool. The second pool must reuse the
  // copied element and point it at itself; otherwise returns would go to the wrong pool.
  Pool& second = Pool::Create(_world, *first.Items().front(), 1, "Second");
  engine::Node* copy = second.Items().front();
  EXPECT_EQ(copy->GetComponents<PoolableElement>().size(), 1u);
  EXPECT_EQ(copy->GetComponent<PoolableElement>()->Pool(), &second);
}

TEST_F(PoolTest, TypedGetReturnsTheComponentOfTheHandedOutCopy) {
  Pool& pool = Pool::Create(_world, _template, 1);
  auto* probe = pool.Get<test::PoolProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->GetNode().Name(), "Pooled_Crate_0");
  // The only prepared copy is out, so this call grows the pool, and the typed lookup has to work
  // on a fresh copy too.
  EXPECT_EQ(pool.Get<PoolableElement>()->GetNode().Name(), "Pooled_Crate_1");
}

TEST_F(PoolTest, APoolWhoseTemplateIsGoneSaysSoAndHandsOutNothing) {
  // With no prepared copies the first Get must copy the template, which is gone by then; the
  // result is null and a logged error.
  Pool& pool = Pool::Create(_world, _template, 0);
  _world.DestroyImmediate(_template);
  EXPECT_EQ(pool.Get(), nullptr);
  EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Error, "\"Pool\" has no template"));
}

}  // namespace
}  // namespace Plinth
