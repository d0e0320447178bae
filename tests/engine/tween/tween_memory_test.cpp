/*
 * Checks that tweens reuse their storage: once warmed up, creating, finishing or killing them must
 * not touch the heap. An allocation counter is read before and after repeated loads, and the tween
 * system's capacity is compared in the same way. Each test runs its load at least once before it
 * takes a baseline, because the pools grow on first use. The measured load then has to be the same
 * size, or growth would be legitimate.
 */
#include <gtest/gtest.h>

#include "tests/support/allocation_counter.h"
#include "tween_fixture.h"

using engine::test::AllocationCount;

namespace engine::testing {
namespace {

class TweenMemory : public TweenTest {
 protected:
  static constexpr int kCount = 300;
  std::vector<Box> boxes = std::vector<Box>(kCount);
  std::vector<Node*> nodes;
  // The 64 characters give the string a buffer that the short counter texts fit into, so assign()
  // in Round does not allocate on the test's own account.
  std::string label = std::string(64, ' ');
  int calls = 0;

  void SetUp() override {
    for (int i = 0; i < kCount; ++i) nodes.push_back(&world.CreateNode("Node"));
    log.reserve(16);
  }

  // One round of the kinds a game makes all the time, played to the end.
  void Round() {
    for (int i = 0; i < kCount; ++i) {
      Box& box = boxes[static_cast<size_t>(i)];
      Node& node = *nodes[static_cast<size_t>(i)];
      switch (i % 6) {
        case 0:
          Tweens::To(box.Get(), box.Set(), 1.0f, 0.1f).SetEase(Ease::OutBack).OnComplete([this] {
            ++calls;
          });
          break;
        case 1:
          Tweens::Move(node, Vec3(1, 2, 3), 0.1f).SetLoops(2, LoopType::Yoyo);
          break;
        case 2:
          Tweens::DelayedCall(0.05f, [this] { ++calls; }).SetLoops(2);
          break;
        case 3:
          Tweens::Sequence()
              .Append(Tweens::Move(node, Vec3(1, 0, 0), 0.05f))
              .Append(Tweens::Scale(node, 2.0f, 0.05f))
              .AppendCallback([this] { ++calls; });
          break;
        case 4:
          Tweens::Counter([this](const std::string& text) { label.assign(text); }, 0, 123456, 0.1f);
          break;
        default: {
          const Vec3 points[] = {Vec3(1, 1, 0), Vec3(2, 0, 0)};
          Tweens::LocalPath(node, points, 0.1f);
          break;
        }
      }
    }
    // 12 frames of 0.02 s make 0.24 s, longer than the slowest kind, the Move with two loops of
    // 0.1 s. A tween outliving its round would add to the next round's live count and could grow
    // the pools.
    Frames(12, 0.02f);
  }
};

TEST_F(TweenMemory, SteadyCreatingAndFinishingAllocatesNothingAfterWarmUp) {
  long start = AllocationCount();
  for (int i = 0; i < 3; ++i) Round();
  ASSERT_GT(AllocationCount(), start) << "the pools grow while warming up: the counter must see it";
  ASSERT_EQ(system.ActiveCount(), 0u);
  long before = AllocationCount();
  for (int i = 0; i < 5; ++i) Round();
  // Stored before the checks below, so that nothing they allocate is counted.
  long allocated = AllocationCount() - before;
  EXPECT_EQ(allocated, 0);
  EXPECT_EQ(system.ActiveCount(), 0u);
  EXPECT_GT(calls, 0);
}

TEST_F(TweenMemory, MakingAndKillingBetweenFramesAllocatesNothingAfterWarmUp) {
  auto burst = [this] {
    for (Box& box : boxes) Tweens::To(box.Get(), box.Set(), 1.0f, 1.0f);
    system.KillAll();
  };
  burst();
  long before = AllocationCount();
  for (int i = 0; i < 20; ++i) burst();
  EXPECT_EQ(AllocationCount() - before, 0);
}

TEST_F(TweenMemory, PoolDoesNotGrowWhileTheNumberOfLiveTweensStaysTheSame) {
  Round();
  size_t capacity = system.Capacity();
  for (int i = 0; i < 5; ++i) Round();
  EXPECT_EQ(system.Capacity(), capacity);
}

}  // namespace
}  // namespace engine::testing
