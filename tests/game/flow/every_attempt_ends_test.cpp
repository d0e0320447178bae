// A player who taps fast, on every shipped level: however the taps fall, the attempt ends in
// a win or a loss, once, and the machine never flies on past the course while it is still on.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "game/finish/victory_zone.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// An open-loop tapper: it does not look at the machine. The gap between two taps is drawn
// uniformly from [shortest, longest] (equal bounds: a steady rhythm); its first own tap comes
// phase seconds after the start's jump.
struct Tapper {
  float shortest;
  float longest;
  float phase;
  uint32_t seed;
};

constexpr Tapper kTappers[] = {
    {0.40f, 0.40f, 0.05f, 1},  {0.40f, 0.40f, 0.25f, 2},  {0.50f, 0.50f, 0.10f, 3},
    {0.60f, 0.60f, 0.20f, 4},  {0.70f, 0.70f, 0.35f, 5},  {0.80f, 0.80f, 0.15f, 6},
    {0.90f, 0.90f, 0.50f, 7},  {0.40f, 0.60f, 0.10f, 8},  {0.40f, 0.90f, 0.20f, 9},
    {0.40f, 0.90f, 0.45f, 10}, {0.40f, 0.90f, 0.00f, 11}, {0.40f, 0.90f, 0.70f, 12},
};

// The longest an attempt may take to show its win or lose screen: the longest level played
// slowly, then the finish's landing, pile and reward panel.
constexpr int kMostFrames = 60 * 60;
// Played on after the screen shows, to see that no second outcome follows.
constexpr int kAfterFrames = 2 * 60;
// The machine's half size and a little more.
constexpr float kSlack = 1.0f;

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(WASHER_ASSET_DIR "/levels")) {
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class EveryAttemptEndsTest : public GameTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Schedules the tapper's Space presses from the next frame on, for the longest attempt.
  void ScheduleTaps(const Tapper& tapper) {
    std::mt19937 random(tapper.seed);
    std::uniform_real_distribution<float> gap(tapper.shortest, tapper.longest);
    const int64_t start = _input->Frame() + 1;
    float at = tapper.phase;
    while (at * 60.0f < static_cast<float>(kMostFrames + kAfterFrames)) {
      const int64_t frame = start + static_cast<int64_t>(at * 60.0f + 0.5f);
      _input->KeyPress(frame, engine::Key::Space);
      _input->KeyRelease(frame, engine::Key::Space);
      at += gap(random);
    }
  }

  [[nodiscard]] size_t Outcomes() const {
    return LinesWith("Win on level: ") + LinesWith("Lose on level: ");
  }
};

TEST_P(EveryAttemptEndsTest, AFastTapperIsCaughtByTheFinishOrLosesOnce) {
  for (const Tapper& tapper : kTappers) {
    const std::string who = fmt::format("{}: taps every {}-{} s from {} s, seed {}", GetParam(),
                                        tapper.shortest, tapper.longest, tapper.phase, tapper.seed);
    NewWorld();
    engine::Random::Seed(tapper.seed);
    OpenGame({"levels/" + GetParam()});
    const size_t outcomesBefore = Outcomes();
    StartLevel();
    ScheduleTaps(tapper);

    const LevelSettings& level = *Game().LevelController()->CurrentSettings();
    ASSERT_NE(level.VictoryZone(), nullptr) << who;
    const engine::Node& finish = level.VictoryZone()->GetNode();
    const auto* trigger = finish.GetComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr) << who;
    // Where the finish's trigger ends to the right and at the top, with room for the machine's
    // half size and a frame's travel: past either, an attempt still on has left the course.
    const engine::Vec3 reach =
        finish.Position() + (trigger->Center() + trigger->Size() * 0.5f) * finish.LossyScale();
    const float pastTheFinish = reach.x + kSlack;
    const float farAbove = reach.y + kSlack;
    EXPECT_GT(farAbove, level.JumpCeiling() + kSlack) << who << ": the finish is below the ceiling";
    int frames = 0;
    while (!Hud().WinScreenEnabled() && !Hud().LoseScreenEnabled() && frames < kMostFrames) {
      Step();
      ++frames;
      if (Game().AttemptOver()) continue;
      // Still on: the machine is on the course, neither past its finish nor far above it.
      const engine::Vec2 at = Body().Position();
      ASSERT_LT(at.x, pastTheFinish) << who << ": past the finish at frame " << frames;
      ASSERT_LT(at.y, farAbove) << who << ": far above the course at frame " << frames;
    }
    ASSERT_TRUE(Hud().WinScreenEnabled() || Hud().LoseScreenEnabled())
        << who << ": still going after " << frames / 60 << " s, the machine at ("
        << Body().Position().x << ", " << Body().Position().y << ")";
    Step(kAfterFrames);
    EXPECT_EQ(Outcomes() - outcomesBefore, 1u) << who;
    EXPECT_NE(Hud().WinScreenEnabled(), Hud().LoseScreenEnabled()) << who;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryAttemptEndsTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& level) {
                           return level.param;
                         });

}  // namespace
}  // namespace game::test
