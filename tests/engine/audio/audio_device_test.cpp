// The SDL2_mixer output on SDL's dummy audio driver, and the fall-back to the
// headless output when the device will not open. Playback state still follows
// the frame clock; these tests check what reaches the mixer's channels.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/detail/sdl_mixer_backend.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into a string at once, because setenv may invalidate the pointer
  // getenv returned. The name is kept only as a pointer, so it must outlive this object; the tests
  // pass literals.
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    setenv(name, value, 1);
  }
  // A variable that was not set before is removed again, since setting it to an empty value would
  // not be the same state.
  ~ScopedEnv() {
    if (_old) {
      setenv(_name, _old->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }
  // A copy would restore the variable a second time, possibly after someone else had changed it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* _name;
  std::optional<std::string> _old;
};

class AudioDeviceTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests may take the device
  // output for granted.
  void SetUp() override {
    ASSERT_EQ(world.GetSystem<AudioSystem>().SetOutput(AudioOutput::Device), AudioOutput::Device)
        << "the dummy audio driver should always open";
  }

  // A source on a node of its own playing a clip far longer than the test runs in real time,
  // so the mixer never runs a channel dry by itself.
  AudioSource& LongSource(const std::string& name) {
    auto& source = world.CreateNode(name).AddComponent<AudioSource>();
    // Each call registers a fresh clip under the same name; sources made earlier hold on to the
    // clip they already have.
    source.SetClip(AudioClips::AddSilence("device-long", 30.0));
    return source;
  }

  // Declared before the world so that the driver is chosen before any device can open, and put
  // back only after the world has been destroyed.
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  LogCapture log;
  World world;
};

TEST_F(AudioDeviceTest, EachPlayingSourceHoldsItsOwnChannelUntilItStops) {
  auto& a = LongSource("a");
  auto& b = LongSource("b");
  auto& c = LongSource("c");
  a.Play();
  b.Play();
  c.Play();
  std::vector<int> channels = {a.Voice(), b.Voice(), c.Voice()};
  for (int channel : channels) {
    // The voice number is used directly as the mixer's channel number. It must not be negative,
    // because Mix_Playing(-1) counts the playing channels of the whole mixer.
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);
  }
  EXPECT_NE(channels[0], channels[1]);
  EXPECT_NE(channels[1], channels[2]);
  EXPECT_NE(channels[0], channels[2]);
  EXPECT_EQ(Mix_Playing(-1), 3);

  b.Stop();
  // The saved number is used because the source forgets its channel on Stop, as the next line
  // checks.
  EXPECT_EQ(Mix_Playing(channels[1]), 0);
  EXPECT_EQ(b.Voice(), -1);
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_EQ(world.GetSystem<AudioSystem>().Backend().VoiceCount(), 2u);
}

TEST_F(AudioDeviceTest, ChannelsAreAddedWhenEveryOneIsTaken) {
  // The cast holds only because SetUp has made sure that the device output is the one in use.
  auto& backend = static_cast<SdlMixerBackend&>(world.GetSystem<AudioSystem>().Backend());
  const int first = backend.ChannelCount();
  std::vector<AudioSource*> sources;
  // Four more sources than channels: starting from 8 channels, 12 sources would play, and all must
  // sound at once without one taking another's channel.
  for (int i = 0; i < first + 4; ++i) {
    sources.push_back(&LongSource("s" + std::to_string(i)));
    sources.back()->Play();
  }
  EXPECT_GT(backend.ChannelCount(), first);
  EXPECT_EQ(Mix_Playing(-1), first + 4);
  for (AudioSource* source : sources) EXPECT_GE(source->Voice(), 0);
}

TEST_F(AudioDeviceTest, VolumeAndMuteSetTheChannelVolume) {
  auto& source = LongSource("v");
  source.SetVolume(0.5f);
  source.Play();
  const int channel = source.Voice();
  // Passing -1 reads the volume without changing it. Half of MIX_MAX_VOLUME, which is 128, is 64.
  EXPECT_EQ(Mix_Volume(channel, -1), 64);
  source.SetMute(true);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
  source.SetMute(false);
  source.SetVolume(1.0f);
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

TEST_F(AudioDeviceTest, PauseAndUnPauseHoldAndReleaseTheChannel) {
  auto& source = LongSource("p");
  source.Play();
  const int channel = source.Voice();
  source.Pause();
  EXPECT_EQ(Mix_Paused(channel), 1);
  source.UnPause();
  EXPECT_EQ(Mix_Paused(channel), 0);
  // Mix_Playing also reports a paused channel as playing, so only together with Mix_Paused does it
  // show that the sound goes on.
  EXPECT_EQ(Mix_Playing(channel), 1);
}

TEST_F(AudioDeviceTest, ChannelIsHaltedWhenPlaybackEndsOnTheFrameClock) {
  auto& source = LongSource("end");
  source.Play();
  const int channel = source.Voice();
  // 299 steps of 0.1 s make 29.9 s of the 30 s clip. They run far faster than real time, so it is
  // the frame clock and not the mixer that ends the sound one step later.
  for (int i = 0; i < 299; ++i) world.Step(0.1f);
  EXPECT_EQ(Mix_Playing(channel), 1);
  world.Step(0.1f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(Mix_Playing(channel), 0);
  EXPECT_EQ(world.GetSystem<AudioSystem>().Backend().VoiceCount(), 0u);
}

// A clip heard for the first time in play should not be synthesised on the frame: opening the
// device hands the clips not made yet to a thread of its own.
TEST_F(AudioDeviceTest, OpeningTheDeviceMakesUnmadeClipsAwayFromTheCaller) {
  auto& audio = world.GetSystem<AudioSystem>();
  audio.SetOutput(AudioOutput::Headless);
  // The registry outlives the test: the recipe holds what it reports to.
  auto onCaller = std::make_shared<std::atomic<bool>>(false);
  const std::thread::id caller = std::this_thread::get_id();
  auto clip = AudioClips::AddRecipe("device-recipe", 100, 44100, [onCaller, caller] {
    *onCaller = std::this_thread::get_id() == caller;
    return std::vector<float>(100, 0.25f);
  });
  ASSERT_EQ(audio.SetOutput(AudioOutput::Device), AudioOutput::Device);
  // Generous: the thread only has the built-in clips ahead of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!clip->SamplesMade() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(clip->SamplesMade());
  EXPECT_FALSE(*onCaller);
}

TEST_F(AudioDeviceTest, EveryBuiltInClipBecomesAMixerChunk) {
  for (const char* name : {"click", "pop", "whoosh", "chime"}) {
    auto& source = world.CreateNode(name).AddComponent<AudioSource>();
    source.SetClip(name);
    source.Play();
    EXPECT_GE(source.Voice(), 0) << name;
  }
  // The capture was created before the world, so this also covers the opening of the device.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioDeviceTest, SwitchingOutputStopsWhatPlays) {
  auto& source = LongSource("switch");
  source.Play();
  EXPECT_EQ(world.GetSystem<AudioSystem>().SetOutput(AudioOutput::Headless), AudioOutput::Headless);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioDeviceTest, ASecondWorldFallsBackWhileTheDeviceIsTaken) {
  World other;
  // SetOutput returns the output actually in use, which is how a caller learns of the fall-back.
  EXPECT_EQ(other.GetSystem<AudioSystem>().SetOutput(AudioOutput::Device), AudioOutput::Headless);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Cannot open the audio device"));
}

TEST(AudioDeviceFallbackTest, DeviceThatWillNotOpenLogsOneErrorAndPlaysHeadless) {
  // This test has no fixture, and it needs SDL's audio to be closed at the start, or the last
  // check on it below would mean nothing.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
  LogCapture log;
  World world;
  auto& audio = world.GetSystem<AudioSystem>();
  EXPECT_EQ(audio.SetOutput(AudioOutput::Device), AudioOutput::Headless);
  EXPECT_EQ(audio.Output(), AudioOutput::Headless);
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; the
  // reason SDL gives after it is left open.
  EXPECT_EQ(lines[0].message.rfind("Cannot open the audio device: ", 0), 0u) << lines[0].message;
  EXPECT_NE(lines[0].message.find("playing without sound"), std::string::npos);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a failed open leaves SDL's audio as it was";

  auto& source = world.CreateNode("fallback").AddComponent<AudioSource>();
  source.SetClip("pop");
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  // The pop lasts 0.08 s, so a single step of 0.1 s passes its end.
  world.Step(0.1f);
  EXPECT_FALSE(source.IsPlaying()) << "the headless output still ends sounds on time";
}

}  // namespace
}  // namespace engine
