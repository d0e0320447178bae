// The seeded generator: repeatable sequences and the bounds of each range.

#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// Seeds whose first draw has all 24 float bits set, or none: Value() gives exactly 1 or 0.
constexpr uint32_t kSeedFirstValueIsOne = 2168589;
constexpr uint32_t kSeedFirstValueIsZero = 7343654;

// Seeding inside the helper makes each call independent: two calls in one comparison both start
// from a fresh sequence, whichever the compiler evaluates first.
std::vector<uint32_t> Draw(uint32_t seed, int count) {
  Random::Seed(seed);
  std::vector<uint32_t> bits;
  for (int i = 0; i < count; ++i) bits.push_back(Random::NextBits());
  return bits;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draw(42, 100), Draw(42, 100));
  EXPECT_NE(Draw(42, 100), Draw(43, 100));
  EXPECT_NE(Draw(0, 100), Draw(1, 100));
}

TEST(RandomTest, ReseedingRestartsTheSequenceForEveryKindOfDraw) {
  // Interleaves the three kinds of draw, 60 numbers in all, so a kind that kept state of its own
  // across a reseed would make the two runs differ.
  auto mixed = [] {
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(static_cast<float>(Random::Range(0, 100)));
      out.push_back(Random::Range(-1.0f, 1.0f));
      out.push_back(Random::Value());
    }
    return out;
  };
  Random::Seed(2024);
  std::vector<float> first = mixed();
  Random::Seed(2024);
  EXPECT_EQ(mixed(), first);
}

TEST(RandomTest, IntRangeCoversEveryValueAndExcludesTheUpperBound) {
  Random::Seed(7);
  std::array<int, 6> counts{};
  for (int i = 0; i < 60000; ++i) {
    int value = Random::Range(-2, 4);
    ASSERT_GE(value, -2);
    ASSERT_LT(value, 4);
    // Shifts -2..3 onto slots 0..5. The asserts above must come first, since a value outside the
    // range would index past the array.
    const int slot = value + 2;
    ++counts[static_cast<size_t>(slot)];
  }
  // Uniform: each of the six values within 5% of its share.
  for (int count : counts) {
    // The fair share is 60000 / 6 = 10000 draws, so the limits sit 500 either side.
    EXPECT_GT(count, 9500);
    EXPECT_LT(count, 10500);
  }
}

TEST(RandomTest, IntRangeAtTheTopOfTheGeneratorStillExcludesTheUpperBound) {
  Random::Seed(kSeedFirstValueIsOne);
  // Plain scaling of a draw of exactly 1 would give 0 + 1 * 6 = 6, the excluded bound, so the
  // result has to be held at 5.
  EXPECT_EQ(Random::Range(0, 6), 5);
  Random::Seed(kSeedFirstValueIsZero);
  EXPECT_EQ(Random::Range(0, 6), 0);
}

TEST(RandomTest, EmptyIntRangeReturnsMin) {
  Random::Seed(1);
  EXPECT_EQ(Random::Range(5, 5), 5);
  // A maximum below the minimum counts as empty too, and gives the first argument.
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(-3, -3), -3);
}

TEST(RandomTest, IntRangeHandlesTheWholeIntSpan) {
  Random::Seed(99);
  bool negative = false;
  bool positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width here is 4294967295, which overflows a signed int, so the range cannot be computed
    // as a plain int difference.
    int value = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(value, INT_MAX);
    negative = negative || value < 0;
    positive = positive || value > 0;
  }
  EXPECT_TRUE(negative && positive);
  EXPECT_EQ(Random::Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(RandomTest, FloatRangeStaysWithinBothEndsAndComesCloseToEach) {
  Random::Seed(11);
  // Both start outside 2..3 on the far side, so the first draw replaces each of them.
  float low = 10.0f;
  float high = 0.0f;
  double sum = 0.0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    float value = Random::Range(2.0f, 3.0f);
    ASSERT_GE(value, 2.0f);
    ASSERT_LE(value, 3.0f);
    low = std::min(low, value);
    high = std::max(high, value);
    sum += value;
  }
  EXPECT_LT(low, 2.001f);
  EXPECT_GT(high, 2.999f);
  // For uniform draws the mean of 100000 values strays by roughly 0.001, which leaves 0.01 as a
  // wide margin.
  EXPECT_NEAR(sum / kDraws, 2.5, 0.01);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
  Random::Seed(kSeedFirstValueIsOne);
  EXPECT_EQ(Random::Value(), 1.0f);
  // Only the first draw after seeding has the special value, so every check seeds again.
  Random::Seed(kSeedFirstValueIsOne);
  EXPECT_EQ(Random::Range(2.0f, 3.0f), 3.0f);
  Random::Seed(kSeedFirstValueIsOne);
  EXPECT_EQ(Random::Range(-5.0f, 5.0f), 5.0f);
  Random::Seed(kSeedFirstValueIsZero);
  EXPECT_EQ(Random::Value(), 0.0f);
  Random::Seed(kSeedFirstValueIsZero);
  EXPECT_EQ(Random::Range(2.0f, 3.0f), 2.0f);
}

TEST(RandomTest, FloatRangeNeverRoundsPastItsEnds) {
  // -1 + (7e-8 - -1) rounds to 1.19e-7, past the upper end, when the draw is 1.
  Random::Seed(kSeedFirstValueIsOne);
  EXPECT_LE(Random::Range(-1.0f, 7e-8f), 7e-8f);
  Random::Seed(kSeedFirstValueIsOne);
  EXPECT_GE(Random::Range(7e-8f, -1.0f), -1.0f) << "ends given the other way round";
}

TEST(RandomTest, FloatRangeWithEqualEndsReturnsThatValue) {
  Random::Seed(3);
  EXPECT_EQ(Random::Range(4.5f, 4.5f), 4.5f);
}

}  // namespace
}  // namespace engine
