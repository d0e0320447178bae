// The player models: a rhythm tapper's pauses stay in its range and vary; the reactive player
// taps a human reaction time after what it saw, and misses some of it.

#include "app/player_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace washer {
namespace {

struct Rhythm {
  std::string model;
  float shortest;  // seconds
  float longest;
};

void PrintTo(const Rhythm& rhythm, std::ostream* out) {
  *out << rhythm.model;
}

class RhythmTest : public ::testing::TestWithParam<Rhythm> {};

TEST_P(RhythmTest, TapsFallInTheModelsRangeAndSpreadOverIt) {
  const Rhythm& rhythm = GetParam();
  engine::World world;  // an open-loop tapper never looks at it
  std::unique_ptr<Player> player = MakePlayer(rhythm.model, 3);
  ASSERT_TRUE(player);
  std::vector<float> pauses;
  int64_t last = 0;
  for (int64_t frame = 1; frame <= 60 * 600; ++frame) {
    if (!player->ShouldTap(world)) continue;
    pauses.push_back(static_cast<float>(frame - last) / 60.0f);
    last = frame;
  }
  ASSERT_GT(pauses.size(), 400u);
  const auto [shortest, longest] = std::minmax_element(pauses.begin(), pauses.end());
  // Within the range, to the frame; and the jitter reaches near both ends of it.
  EXPECT_GE(*shortest, rhythm.shortest - 0.5f / 60.0f);
  EXPECT_LE(*longest, rhythm.longest + 0.5f / 60.0f);
  EXPECT_LT(*shortest, rhythm.shortest + 0.05f);
  EXPECT_GT(*longest, rhythm.longest - 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Models, RhythmTest,
                         ::testing::Values(Rhythm{"eager", 0.4f, 0.9f},
                                           Rhythm{"steady", 0.85f, 1.15f},
                                           Rhythm{"hesitant", 0.6f, 1.2f}));

TEST(RhythmTest, ANewAttemptStartsTheRhythmAgain) {
  RhythmTapper tapper(0.5f, 0.6f, 1);
  for (int frame = 0; frame < 20; ++frame) EXPECT_FALSE(tapper.Tick());
  tapper.NewAttempt();
  // A full pause from the attempt's start before the first tap.
  for (int frame = 0; frame < 29; ++frame) EXPECT_FALSE(tapper.Tick()) << frame;
}

TEST(ReactiveTest, TapsAReactionTimeAfterACueAndMissesSome) {
  ReactiveTapper player(5);
  int missed = 0;
  int taken = 0;
  for (int cue = 0; cue < 500; ++cue) {
    ASSERT_FALSE(player.React(true));  // the cue's own frame
    int frames = 1;
    for (; frames <= 60 && !player.React(false); ++frames) {
    }
    if (frames > 60) {
      ++missed;
      continue;
    }
    ++taken;
    const float seconds = static_cast<float>(frames) / 60.0f;
    EXPECT_GE(seconds, ReactiveTapper::kShortestReaction) << cue;
    EXPECT_LE(seconds, ReactiveTapper::kLongestReaction + 1e-6f) << cue;
  }
  EXPECT_EQ(player.Cues(), 500);
  EXPECT_EQ(player.Missed(), missed);
  // About one cue in eight goes unanswered.
  EXPECT_GT(missed, 25);
  EXPECT_LT(missed, 110);
  EXPECT_EQ(taken + missed, 500);
}

TEST(ReactiveTest, NothingSeenNoTap) {
  engine::World world;  // no game: no machine to see
  ReactiveTapper player(5);
  for (int frame = 0; frame < 600; ++frame) EXPECT_FALSE(player.ShouldTap(world));
  EXPECT_EQ(player.Cues(), 0);
}

TEST(PlayerModelsTest, EveryNamedModelIsMadeAndOtherNamesAreNot) {
  for (const std::string& name : PlayerModelNames()) EXPECT_TRUE(MakePlayer(name, 1)) << name;
  EXPECT_EQ(PlayerModelNames().front(), "perfect");
  EXPECT_FALSE(MakePlayer("lucky", 1));
  EXPECT_FALSE(MakePlayer("", 1));
}

}  // namespace
}  // namespace washer
