// Clips made in code and the registry that finds them by name.

#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Checks the audio clip registry and the clips it hands out, from lookup by name to the samples
// themselves. Built-in clips run through a parameterised suite that compares the promised length
// and count with the samples delivered, while the other tests register clips of their own and look
// at replacement, clamping and making on demand. The registry is shared by all tests in the
// process and keeps what they add, so each test uses clip names of its own and a built-in clip may
// already be made when a test reaches it.
struct BuiltInCase {
  std::string_view name;
  double seconds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BuiltInCase; failures then show the clip's name instead of raw bytes.
void PrintTo(const BuiltInCase& c, std::ostream* out) {
  *out << c.name;
}

class BuiltInClipTest : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInClipTest, IsRegisteredWithItsLengthAndAudibleSamplesInRange) {
  auto clip = AudioClips::Find(GetParam().name);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), GetParam().name);
  EXPECT_DOUBLE_EQ(clip->LengthPrecise(), GetParam().seconds);
  // Rounded, not truncated: seconds times rate in floating point can land a hair below the whole
  // number, and truncation would then expect one sample too few.
  EXPECT_EQ(clip->SampleCount(),
            static_cast<size_t>(std::lround(GetParam().seconds * clip->SampleRate())));
  float peak = 0.0f;
  for (float sample : clip->Samples()) {
    ASSERT_TRUE(std::isfinite(sample));
    ASSERT_LE(std::fabs(sample), 1.0f);
    peak = std::max(peak, std::fabs(sample));
  }
  EXPECT_GT(peak, 0.1f) << "a built-in clip should be heard";
}

// The length is promised before the samples exist; what the recipe makes must keep it.
TEST_P(BuiltInClipTest, MakesAsManySamplesAsItsLengthPromised) {
  auto clip = AudioClips::Find(GetParam().name);
  ASSERT_NE(clip, nullptr);
  // Read before Samples(), which makes the samples if nobody has yet; read afterwards, the count
  // would no longer be a promise. Nothing asserts that the clip is still unmade, because another
  // test may have read it first.
  const size_t promised = clip->SampleCount();
  EXPECT_EQ(clip->Samples().size(), promised);
  EXPECT_TRUE(clip->SamplesMade());
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, BuiltInClipTest,
    ::testing::Values(BuiltInCase{AudioClips::kClick, 0.02}, BuiltInCase{AudioClips::kPop, 0.08},
                      BuiltInCase{AudioClips::kWhoosh, 0.4}, BuiltInCase{AudioClips::kChime, 0.8},
                      BuiltInCase{AudioClips::kJump, 0.14}, BuiltInCase{AudioClips::kSwallow, 0.12},
                      BuiltInCase{AudioClips::kGem, 0.36}, BuiltInCase{AudioClips::kHit, 0.3},
                      BuiltInCase{AudioClips::kDrop, 0.24}, BuiltInCase{AudioClips::kLand, 0.12},
                      BuiltInCase{AudioClips::kFlash, 0.45}, BuiltInCase{AudioClips::kWin, 1.2},
                      BuiltInCase{AudioClips::kLose, 1.0}, BuiltInCase{AudioClips::kButton, 0.05},
                      BuiltInCase{AudioClips::kMusic, 10.0}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Sounds heard on every tap must not bark: none comes near full scale, none rings on.
TEST(AudioClipsTest, SoundsOfPlayAreShortAndWellBelowFullScale) {
  for (std::string_view name :
       {AudioClips::kJump, AudioClips::kSwallow, AudioClips::kGem, AudioClips::kHit,
        AudioClips::kDrop, AudioClips::kLand, AudioClips::kFlash, AudioClips::kButton}) {
    auto clip = AudioClips::Find(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_LE(clip->Length(), 0.5f) << name;
    float peak = 0.0f;
    for (float sample : clip->Samples()) peak = std::max(peak, std::fabs(sample));
    EXPECT_LE(peak, 0.61f) << name;
    // Each ends in silence, so a clip cut at its end never clicks.
    EXPECT_LT(std::fabs(clip->Samples().back()), 0.01f) << name;
  }
}

TEST(AudioClipsTest, TheMusicLoopsWithoutASeam) {
  auto music = AudioClips::Find(AudioClips::kMusic);
  ASSERT_NE(music, nullptr);
  auto samples = music->Samples();
  // The largest jump between neighbouring samples inside the clip is the yardstick for the jump
  // the loop makes from the last sample back to the first.
  float largestStep = 0.0f;
  for (size_t i = 1; i < samples.size(); ++i) {
    largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 1]));
  }
  EXPECT_LE(std::fabs(samples.front() - samples.back()), largestStep)
      << "the step from the last sample back to the first is no larger than any inside";
  // A clip fading to silence at both ends would pass the step check trivially; a last sample other
  // than zero rules that out.
  EXPECT_GT(std::fabs(samples.back()), 0.0f) << "the last notes ring across the loop point";
}

TEST(AudioClipsTest, LookupsShareOneClipAndUnknownNamesFindNothing) {
  EXPECT_EQ(AudioClips::Find("chime"), AudioClips::Find("chime"));
  EXPECT_EQ(AudioClips::Find("no such clip"), nullptr);
  EXPECT_EQ(AudioClips::Find("Chime"), nullptr) << "names are case-sensitive";
}

TEST(AudioClipsTest, AddingUnderATakenNameReplacesItForLaterLookupsOnly) {
  auto first = AudioClips::AddSilence("clips-test-replace", 0.5);
  auto second = AudioClips::AddSilence("clips-test-replace", 1.5);
  EXPECT_EQ(AudioClips::Find("clips-test-replace"), second);
  EXPECT_DOUBLE_EQ(first->LengthPrecise(), 0.5) << "a holder keeps the clip it had";
  auto names = AudioClips::Names();
  // Replacing must not leave a second entry: the name is listed once, in a sorted list.
  EXPECT_EQ(std::count(names.begin(), names.end(), "clips-test-replace"), 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(AudioClipsTest, SamplesAreClampedAndBrokenOnesSilenced) {
  // Finite values are clamped to the range -1 to 1, so 2 becomes 1 and -3 becomes -1. NaN and
  // infinity become 0; infinity is not clamped to 1. Five samples at 10 per second last 0.5 s.
  auto clip = AudioClips::Add("clips-test-clamp",
                              {2.0f, -3.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()},
                              10);
  ASSERT_EQ(clip->SampleCount(), 5u);
  auto samples = clip->Samples();
  EXPECT_EQ(samples[0], 1.0f);
  EXPECT_EQ(samples[1], -1.0f);
  EXPECT_EQ(samples[2], 0.25f);
  EXPECT_EQ(samples[3], 0.0f);
  EXPECT_EQ(samples[4], 0.0f);
  EXPECT_DOUBLE_EQ(clip->LengthPrecise(), 0.5);
}

TEST(AudioClipsTest, SilenceIsRoundedToWholeMillisecondsAndNeverNegative) {
  // 0.0104 s is 10.4 ms, which rounds to 10 ms; a negative length gives an empty clip of 0 s.
  EXPECT_DOUBLE_EQ(AudioClips::AddSilence("clips-test-short", 0.0104)->LengthPrecise(), 0.010);
  EXPECT_DOUBLE_EQ(AudioClips::AddSilence("clips-test-negative", -1.0)->LengthPrecise(), 0.0);
}

TEST(AudioClipsTest, ARecipeClipKnowsItsLengthAndIsMadeOnceByItsFirstReaders) {
  // The registry outlives the test: the recipe holds what it counts with.
  auto made = std::make_shared<std::atomic<int>>(0);
  // The recipe declares 8 samples at 4 per second, so the length of 2 s is known without running
  // it. The -2 in its output shows that recipe samples are clamped too.
  auto clip = AudioClips::AddRecipe("clips-test-recipe", 8, 4, [made] {
    ++*made;
    return std::vector<float>{0.5f, -2.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.125f};
  });
  EXPECT_EQ(AudioClips::Find("clips-test-recipe"), clip);
  EXPECT_EQ(clip->SampleCount(), 8u);
  EXPECT_DOUBLE_EQ(clip->LengthPrecise(), 2.0);
  EXPECT_FALSE(clip->SamplesMade());
  EXPECT_EQ(*made, 0) << "registering and looking up make nothing";
  auto notMade = AudioClips::NotYetMade();
  EXPECT_NE(std::find(notMade.begin(), notMade.end(), clip), notMade.end());

  // Nothing above has called Samples(), so these four threads compete for the first making.
  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      auto samples = clip->Samples();
      // The size is tested first, so a short clip is counted as wrong without being indexed past
      // its end.
      if (samples.size() != 8 || samples[1] != -1.0f || samples[7] != 0.125f) ++wrong;
    });
  }
  // All readers must be joined before the counters are judged; until then a reader could still be
  // running.
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(*made, 1) << "readers at once share one making";
  EXPECT_EQ(wrong, 0) << "every reader sees the whole clip, clamped";
  EXPECT_TRUE(clip->SamplesMade());
  (void)clip->Samples();
  EXPECT_EQ(*made, 1);
  notMade = AudioClips::NotYetMade();
  EXPECT_EQ(std::find(notMade.begin(), notMade.end(), clip), notMade.end());
}

}  // namespace
}  // namespace engine
