// The haptics library: its pattern table, the record of pulses, and rumble on
// a game controller (a virtual one that SDL provides, with no hardware).

#include "engine/sdk/haptics.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Plays haptic pulses and checks two results: the record the library keeps, and the rumble that
// reaches a controller. The record is static, so it is cleared before each test. The first tests
// run without SDL's controller subsystem and cover the pattern table, clamping and the record's
// limit. The ControllerHapticsTest fixture then starts the subsystem and attaches virtual pads
// whose callback stores the rumble values, so delivery can be checked by value.
class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Haptics::ClearRecord(); }
};

TEST_F(HapticsTest, EveryKindHasItsOwnPattern) {
  const std::pair<HapticKind, HapticPattern> table[] = {
      {HapticKind::None, {0.00f, 0.000f}},         {HapticKind::Selection, {0.30f, 0.020f}},
      {HapticKind::Success, {0.60f, 0.120f}},      {HapticKind::Warning, {0.75f, 0.160f}},
      {HapticKind::Failure, {0.90f, 0.250f}},      {HapticKind::LightImpact, {0.40f, 0.040f}},
      {HapticKind::MediumImpact, {0.65f, 0.060f}}, {HapticKind::HeavyImpact, {1.00f, 0.090f}},
      {HapticKind::SoftImpact, {0.25f, 0.080f}},
  };
  // A set drops equal pairs, so its size matches the table only if no two kinds share both
  // strength and duration. Sharing one of them is allowed.
  std::set<std::pair<float, float>> distinct;
  for (const auto& [kind, pattern] : table) {
    EXPECT_EQ(PatternOf(kind), pattern) << static_cast<int>(kind);
    distinct.insert({pattern.strength, pattern.seconds});
  }
  EXPECT_EQ(distinct.size(), std::size(table)) << "a client can tell every kind from its pulse";
  EXPECT_LT(PatternOf(HapticKind::LightImpact).strength,
            PatternOf(HapticKind::MediumImpact).strength);
  EXPECT_LT(PatternOf(HapticKind::MediumImpact).strength,
            PatternOf(HapticKind::HeavyImpact).strength);
}

TEST_F(HapticsTest, WithoutSdlControllersAPulseIsRecordedButGoesNowhere) {
  // Needs the subsystem to be down, so a test that starts it in the same process has to shut it
  // down again, as ControllerHapticsTest does.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  EXPECT_FALSE(Haptics::Play(HapticKind::HeavyImpact));
  EXPECT_FALSE(Haptics::ControllerConnected());
  ASSERT_EQ(Haptics::Pulses().size(), 1u);
  const HapticPulse& pulse = Haptics::Pulses()[0];
  EXPECT_EQ(pulse.strength, 1.0f);
  EXPECT_EQ(pulse.seconds, 0.09f);
  EXPECT_EQ(pulse.controller, Haptics::kFirstController);
  EXPECT_FALSE(pulse.delivered);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the library never starts SDL";
}

// Differs from a pulse of zero strength, which is not delivered but is recorded.
TEST_F(HapticsTest, PlayingNoneRecordsNothing) {
  Haptics::Play(HapticKind::None);
  EXPECT_TRUE(Haptics::Pulses().empty());
  EXPECT_EQ(Haptics::PulseCount(), 0u);
}

TEST_F(HapticsTest, PulsesAreRecordedAsPlayedAfterClamping) {
  // Strength is held to 0 through 1 and seconds to 0 through kMaxPulseSeconds, so 2.0 is recorded
  // as 1.0 and -1.0 as 0. The controller number is recorded as given, even with no such
  // controller.
  Haptics::Pulse(2.0f, 30.0f, 3);
  Haptics::Pulse(-1.0f, -1.0f);
  Haptics::Pulse(0.5f, 0.25f);
  ASSERT_EQ(Haptics::Pulses().size(), 3u);
  EXPECT_EQ(Haptics::Pulses()[0].strength, 1.0f);
  EXPECT_EQ(Haptics::Pulses()[0].seconds, Haptics::kMaxPulseSeconds);
  EXPECT_EQ(Haptics::Pulses()[0].controller, 3);
  EXPECT_EQ(Haptics::Pulses()[1].strength, 0.0f);
  EXPECT_EQ(Haptics::Pulses()[1].seconds, 0.0f);
  EXPECT_EQ(Haptics::Pulses()[2].strength, 0.5f);
  EXPECT_EQ(Haptics::Pulses()[2].seconds, 0.25f);
}

TEST_F(HapticsTest, TheRecordKeepsTheLatestPulsesAndCountsThemAll) {
  const size_t total = Haptics::kRecordLimit + 1000;
  // The durations run from 0.00 to 0.99 and repeat, which lets the check on back() below tell the
  // latest pulse from its neighbours.
  for (size_t i = 0; i < total; ++i) Haptics::Pulse(0.5f, static_cast<float>(i % 100) / 100.0f);
  EXPECT_EQ(Haptics::PulseCount(), total);
  EXPECT_LE(Haptics::Pulses().size(), Haptics::kRecordLimit);
  // Only a range is required, from half the limit to the limit, which leaves room to drop old
  // pulses in batches instead of one at a time.
  EXPECT_GE(Haptics::Pulses().size(), Haptics::kRecordLimit / 2);
  EXPECT_EQ(Haptics::Pulses().back().seconds, static_cast<float>((total - 1) % 100) / 100.0f);
  Haptics::ClearRecord();
  EXPECT_TRUE(Haptics::Pulses().empty());
  EXPECT_EQ(Haptics::PulseCount(), 0u);
}

// SDL's controller subsystem up, as the window brings it up, with virtual pads to rumble.
class ControllerHapticsTest : public HapticsTest {
 protected:
  // What one virtual pad received: the low and high frequency motor values of each rumble call, in
  // order. The device index is -1 until the pad is attached.
  struct Pad {
    int device = -1;
    std::vector<std::pair<Uint16, Uint16>> rumbles;
  };

  void SetUp() override {
    HapticsTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running without the subsystem.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    for (Pad& pad : pads) SDL_JoystickDetachVirtual(pad.device);
    // SDL counts starts per subsystem, so this has to match the one in SetUp for SDL_WasInit to
    // give 0 again.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // The Pad goes into the vector first, because its address is handed to SDL as userdata. Both
  // that pointer and the returned reference last only while the vector does not grow past the four
  // places reserved, so a test may attach at most four pads.
  Pad& Attach() {
    Pad& pad = pads.emplace_back();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = &pad;
    // SDL takes a plain function pointer, so the lambda captures nothing and finds its pad through
    // userdata. Returning 0 reports success to SDL.
    desc.Rumble = [](void* userdata, Uint16 low, Uint16 high) {
      static_cast<Pad*>(userdata)->rumbles.emplace_back(low, high);
      return 0;
    };
    pad.device = SDL_JoystickAttachVirtualEx(&desc);
    // ASSERT_GE cannot be used here, because it returns void and this method returns a reference.
    EXPECT_GE(pad.device, 0) << SDL_GetError();
    return pad;
  }

  ControllerHapticsTest() { pads.reserve(4); }  // the rumble callbacks keep pointers to pads

  std::vector<Pad> pads;
};

TEST_F(ControllerHapticsTest, NoControllerConnectedMeansNothingIsDelivered) {
  EXPECT_FALSE(Haptics::ControllerConnected());
  EXPECT_FALSE(Haptics::Play(HapticKind::Selection));
  ASSERT_EQ(Haptics::Pulses().size(), 1u);
  EXPECT_FALSE(Haptics::Pulses()[0].delivered);
}

TEST_F(ControllerHapticsTest, AConnectedControllerRumblesAtThePatternsStrength) {
  Pad& pad = Attach();
  ASSERT_TRUE(SDL_IsGameController(pad.device));
  EXPECT_TRUE(Haptics::ControllerConnected());
  EXPECT_TRUE(Haptics::Play(HapticKind::MediumImpact));
  ASSERT_FALSE(pad.rumbles.empty());
  // Strength is scaled to SDL's 16-bit range and rounded: 0.65 * 65535 = 42597.75, which gives
  // 42598. Both motors get the same value.
  const Uint16 expected = static_cast<Uint16>(std::lround(0.65 * 0xFFFF));
  EXPECT_EQ(pad.rumbles.back(), std::make_pair(expected, expected));
  EXPECT_TRUE(Haptics::Pulses().back().delivered);
}

// Numbers start at 0, so 1 is the second pad and 2 has no pad behind it. That last pulse is
// refused but still counted, which makes the total 3.
TEST_F(ControllerHapticsTest, ControllersAreChosenByTheirOrderOfConnection) {
  Pad& first = Attach();
  Pad& second = Attach();
  EXPECT_TRUE(Haptics::Pulse(0.5f, 0.1f, 1));
  EXPECT_TRUE(first.rumbles.empty());
  EXPECT_EQ(second.rumbles.size(), 1u);
  EXPECT_TRUE(Haptics::Pulse(0.5f, 0.1f));
  EXPECT_EQ(first.rumbles.size(), 1u) << "the first controller by default";
  EXPECT_FALSE(Haptics::Pulse(0.5f, 0.1f, 2)) << "there is no third controller";
  EXPECT_EQ(Haptics::PulseCount(), 3u);
}

// Either a zero strength or a zero duration makes a pulse empty. Both pulses are still recorded,
// so the record shows what was asked for and not only what was felt.
TEST_F(ControllerHapticsTest, AnEmptyPulseDoesNotReachTheController) {
  Pad& pad = Attach();
  EXPECT_FALSE(Haptics::Pulse(0.0f, 0.5f));
  EXPECT_FALSE(Haptics::Pulse(0.5f, 0.0f));
  EXPECT_TRUE(pad.rumbles.empty());
  EXPECT_EQ(Haptics::Pulses().size(), 2u);
}

}  // namespace
}  // namespace engine
