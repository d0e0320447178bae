// Audio sources on the headless output: playback follows the unscaled frame
// clock, so every timing here is exact at a fixed frame step.

#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/template.h"

namespace engine {
namespace {

// Drives audio sources by stepping a world with fixed frame times and checks when playback starts,
// holds, wraps and ends. The fixture supplies one node with one source; a test gives it a clip,
// calls Play and steps frames, then compares the source's state with the audio system's count of
// active sources and the backend's count of voices. Silent clips of chosen lengths keep the
// arithmetic simple, and they go into a registry shared with the other tests, so their names are
// kept distinct. The last two tests build their sources from templates without the fixture.
class AudioSourceTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: world has to be declared before node and source,
  // which refer into it. With log declared ahead of world, messages logged while the world is
  // built or torn down are captured as well.
  AudioSourceTest() : node(world.CreateNode("speaker")), source(node.AddComponent<AudioSource>()) {}

  void Steps(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }
  AudioSystem& Audio() { return world.GetSystem<AudioSystem>(); }

  LogCapture log;
  World world;
  Node& node;
  AudioSource& source;
};

// One clip length and frame time, with the first frame count at which the clip must be over. For
// 0.5 s at 0.1 s a frame that is 5: after four frames 0.4 s have passed and it still plays.
struct EndCase {
  const char* name;
  double clipSeconds;
  float dt;
  int frames;  // frames after Play at whose start the clip has ended
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class ClipEndTest : public AudioSourceTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ClipEndTest, EndsExactlyWhenItsLengthHasPassed) {
  const EndCase& c = GetParam();
  source.SetClip(AudioClips::AddSilence(std::string("end-") + c.name, c.clipSeconds));
  source.Play();
  // With frames equal to 1 this steps nothing, so the next check sees the source straight after
  // Play.
  Steps(c.frames - 1, c.dt);
  EXPECT_TRUE(source.IsPlaying()) << "one frame short of the end";
  Steps(1, c.dt);
  EXPECT_FALSE(source.IsPlaying());
  // Ending must also clean up: the system drops the source and the backend gets its voice back.
  EXPECT_EQ(Audio().ActiveSourceCount(), 0u);
  EXPECT_EQ(Audio().Backend().VoiceCount(), 0u);
}

// In the 0.8 s case, 0.02f is stored as about 0.01999999955, so forty steps add up to about
// 0.79999998 s. The clip must still end on frame 40, so the end check has to tolerate a tiny
// shortfall instead of waiting for one more frame.
INSTANTIATE_TEST_SUITE_P(
    Steps, ClipEndTest,
    ::testing::Values(EndCase{"half_second_at_tenths", 0.5, 0.1f, 5},
                      EndCase{"quarter_second_at_60fps", 0.25, 1.0f / 60.0f, 15},
                      EndCase{"one_second_at_30fps", 1.0, 1.0f / 30.0f, 30},
                      EndCase{"sum_of_float_steps_a_hair_short", 0.8, 0.02f, 40},
                      EndCase{"shorter_than_one_frame", 0.005, 0.1f, 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Headless output keeps time by the clip's length alone: a clip made by a recipe is never made.
TEST_F(AudioSourceTest, HeadlessPlaybackNeverMakesARecipeClipsSamples) {
  // The registry outlives the test, and a later device may make the clip: shared, not local.
  auto made = std::make_shared<std::atomic<int>>(0);
  // 441 samples at 44100 per second last 0.01 s, less than one frame of 1/60 s. The looping frames
  // therefore wrap and, once the loop is off, the clip ends, all without its samples being needed.
  auto clip = AudioClips::AddRecipe("headless-recipe", 441, 44100, [made] {
    ++*made;
    return std::vector<float>(441, 0.5f);
  });
  source.SetClip(clip);
  source.SetLoop(true);
  source.Play();
  Steps(3, 1.0f / 60.0f);
  source.SetLoop(false);
  Steps(3, 1.0f / 60.0f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(*made, 0);
  EXPECT_FALSE(clip->SamplesMade());
}

TEST_F(AudioSourceTest, BuiltInClickEndsAfterItsTwentyMilliseconds) {
  source.SetClip("click");
  source.Play();
  Steps(1, 0.015f);
  EXPECT_TRUE(source.IsPlaying());
  // 0.015 s and 0.005 s make up the click's 0.02 s, though as floats their sum is a hair short of
  // it.
  Steps(1, 0.005f);
  EXPECT_FALSE(source.IsPlaying());
}

// Plays its source from inside Update on one frame and notes what the source said in each Update.
class FramePlayer : public Component {
 public:
  void Update() override {
    auto* audio = GetComponent<AudioSource>();
    // Play comes before the state is noted, so the starting frame itself is recorded as playing.
    if (GetTime().FrameCount() == playOnFrame) audio->Play();
    playingInUpdate.push_back(audio->IsPlaying());
  }
  // Compared with the world's frame count, which is 1 in the first Update of the test below.
  int64_t playOnFrame = 0;
  std::vector<bool> playingInUpdate;
};

TEST_F(AudioSourceTest, PlayedDuringAFrameCountsItsTimeFromTheNextFrame) {
  source.SetClip(AudioClips::AddSilence("mid-frame", 0.3));
  auto& player = node.AddComponent<FramePlayer>();
  player.playOnFrame = 2;
  Steps(6, 0.1f);
  // Frame 2 starts it; frames 3 and 4 move it to 0.2 s; frame 5 starts at 0.3 s: ended.
  EXPECT_EQ(player.playingInUpdate, (std::vector<bool>{false, true, true, true, false, false}));
}

TEST_F(AudioSourceTest, PlaybackIgnoresTheTimeScale) {
  source.SetClip(AudioClips::AddSilence("unscaled", 0.5));
  // A scale of zero freezes scaled time, so any progress seen here comes from the unscaled clock.
  world.GetTime().SetScale(0.0f);
  source.Play();
  Steps(4, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.PlaybackPosition(), 0.4, 1e-6);
  Steps(1, 0.1f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionUntilUnPause) {
  source.SetClip(AudioClips::AddSilence("held", 0.5));
  source.Play();
  Steps(2, 0.1f);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  // Two seconds, four times the clip's length: a clock still running under the pause would have
  // ended the sound.
  Steps(20, 0.1f);
  EXPECT_TRUE(source.IsPaused()) << "a held sound never ends";
  EXPECT_NEAR(source.PlaybackPosition(), 0.2, 1e-6);

  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  Steps(2, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  Steps(1, 0.1f);
  EXPECT_FALSE(source.IsPlaying()) << "0.2 s before the pause and 0.3 s after it";
}

TEST_F(AudioSourceTest, PauseAndUnPauseLeaveASourceThatIsNotPlayingAlone) {
  source.SetClip(AudioClips::AddSilence("idle", 0.5));
  source.Pause();
  EXPECT_FALSE(source.IsPaused()) << "pausing a stopped source holds nothing";
  source.UnPause();
  EXPECT_FALSE(source.IsPlaying()) << "unpausing a stopped source starts nothing";

  source.Play();
  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  // Stop discards the playback instead of holding it, so the UnPause after it has nothing to
  // resume.
  source.Stop();
  source.UnPause();
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingClipNeverEndsAndWrapsItsPosition) {
  source.SetClip(AudioClips::AddSilence("loop", 0.25));
  source.SetLoop(true);
  source.Play();
  // The steps do not divide the clip evenly, so wrapping must keep the remainder: after three
  // frames 0.3 s have passed and the position is 0.05 s, not 0.
  for (int i = 0; i < 100; ++i) {
    world.Step(0.1f);
    ASSERT_TRUE(source.IsPlaying()) << "frame " << i + 1;
    ASSERT_GE(source.PlaybackPosition(), 0.0);
    ASSERT_LT(source.PlaybackPosition(), 0.25);
  }
  // 0.1f is slightly more than 0.1, so a hundred steps overshoot 10 s by about 0.00000015 s and
  // the wrapped position lies just past 0, within the tolerance.
  EXPECT_NEAR(source.PlaybackPosition(), 0.0, 1e-6) << "10 s is exactly 40 cycles";
}

TEST_F(AudioSourceTest, LoopSwitchedOffWhilePlayingEndsAtTheEndOfTheCycle) {
  source.SetClip(AudioClips::AddSilence("loop-off", 0.5));
  source.SetLoop(true);
  source.Play();
  Steps(7, 0.1f);  // 0.2 s into the second cycle
  // The end is judged by the position in the cycle, not by the time since Play: 0.7 s have already
  // passed for a 0.5 s clip, yet 0.3 s remain. Two more frames reach 0.4 s and the third ends it.
  source.SetLoop(false);
  Steps(2, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  Steps(1, 0.1f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayStartsOverFromTheBeginningEvenWhenPaused) {
  source.SetClip(AudioClips::AddSilence("again", 0.5));
  source.Play();
  Steps(3, 0.1f);
  source.Play();
  EXPECT_EQ(source.PlaybackPosition(), 0.0);
  // Without the restart, these three frames would bring the total to 0.6 s and the 0.5 s clip
  // would be over before the pause.
  Steps(3, 0.1f);
  source.Pause();
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.PlaybackPosition(), 0.0);
  // Counted from the second restart: 0.4 s here, and the next frame reaches the end at 0.5 s.
  Steps(4, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  Steps(1, 0.1f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(Audio().Backend().VoiceCount(), 0u) << "every restart gave its old voice back";
}

TEST_F(AudioSourceTest, StopEndsPlaybackAtOnce) {
  source.SetClip(AudioClips::AddSilence("stop", 0.5));
  source.Play();
  Steps(1, 0.1f);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.PlaybackPosition(), 0.0);
  EXPECT_EQ(Audio().ActiveSourceCount(), 0u);
  source.Stop();  // twice is harmless
}

TEST_F(AudioSourceTest, WithoutAClipNothingSoundsAndNothingIsLogged) {
  // Having no clip at all is a quiet no-op, unlike a name that cannot be found, which is an error
  // in the log.
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioSourceTest, UnknownClipNameIsLoggedOnceNamingClipAndNode) {
  source.SetClip("no-such-clip");
  source.Play();
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.Clip(), nullptr);
  // Comparing the whole log proves two things: the second Play did not repeat the message, and
  // nothing else was logged.
  EXPECT_EQ(log.Lines(),
            (std::vector<LogLine>{
                {LogLevel::Error,
                 "Audio clip \"no-such-clip\" not found (audio source on node \"speaker\")"}}));
}

TEST_F(AudioSourceTest, ClipNamedBeforeItIsAddedIsFoundWhenPlayed) {
  // Naming a clip that is not registered yet is not an error in itself; the name is looked up
  // again at Play, so the order of naming and adding does not matter.
  source.SetClip("late-clip");
  AudioClips::AddSilence("late-clip", 0.3);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioSourceTest, ASourceThatIsNotActiveDoesNotPlayAndSaysWhy) {
  source.SetClip("chime");
  node.SetActive(false);
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  // Refusing to play an inactive source is a warning, not an error, and names the node.
  EXPECT_TRUE(log.Contains(
      LogLevel::Warning,
      "Cannot play the audio source on node \"speaker\": it is not active and enabled"));
}

TEST_F(AudioSourceTest, DeactivatingDisablingOrDestroyingStopsPlayback) {
  source.SetClip("chime");
  const std::vector<std::pair<const char*, std::function<void()>>> endings = {
      {"node deactivated", [&] { node.SetActive(false); }},
      {"component disabled", [&] { source.SetEnabled(false); }},
  };
  for (const auto& [name, end] : endings) {
    // Both switches are turned back on each time, because the previous ending left one of them off
    // and Play would refuse.
    node.SetActive(true);
    source.SetEnabled(true);
    source.Play();
    ASSERT_TRUE(source.IsPlaying()) << name;
    end();
    EXPECT_FALSE(source.IsPlaying()) << name;
    EXPECT_EQ(Audio().ActiveSourceCount(), 0u) << name;
  }
  node.SetActive(true);
  source.SetEnabled(true);
  source.Play();
  // This destroys the fixture's source along with its node, so neither reference may be used
  // afterwards; the checks go through the audio system only.
  world.DestroyImmediate(node);
  EXPECT_EQ(Audio().ActiveSourceCount(), 0u);
  EXPECT_EQ(Audio().Backend().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsPlaybackButSettingTheSameOneDoesNot) {
  auto clip = AudioClips::AddSilence("same", 1.0);
  source.SetClip(clip);
  source.Play();
  source.SetClip(clip);
  // The name leads to the clip already set, so this counts as no change, just like passing the
  // same pointer.
  source.SetClip("same");
  EXPECT_TRUE(source.IsPlaying());
  source.SetClip("chime");
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  source.SetClip(nullptr);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.ClipName(), "");
}

TEST_F(AudioSourceTest, SettingsAreClampedWhereTheyHaveARange) {
  // Volume is held between 0 and 1, and spatial blend is capped at 1.
  source.SetVolume(1.5f);
  EXPECT_EQ(source.Volume(), 1.0f);
  source.SetVolume(-0.5f);
  EXPECT_EQ(source.Volume(), 0.0f);
  source.SetSpatialBlend(2.0f);
  EXPECT_EQ(source.SpatialBlend(), 1.0f);
  // Distances are kept as given: the stream template uses the extremes of float.
  source.SetMinDistance(-FLT_MAX);
  source.SetMaxDistance(FLT_MAX);
  EXPECT_EQ(source.MinDistance(), -FLT_MAX);
  EXPECT_EQ(source.MaxDistance(), FLT_MAX);
}

TEST_F(AudioSourceTest, MutedSourceGoesOnPlayingAndEndsOnTime) {
  source.SetClip(AudioClips::AddSilence("muted", 0.2));
  // Muting affects only how loud the voice is; the clock runs on, so the 0.2 s clip still ends
  // after two frames.
  source.SetMute(true);
  source.Play();
  Steps(1, 0.1f);
  EXPECT_TRUE(source.IsPlaying());
  Steps(1, 0.1f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, ManySourcesEachHoldOneVoiceAndEndTogether) {
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 32; ++i) {
    auto& s = world.CreateNode("s" + std::to_string(i)).AddComponent<AudioSource>();
    s.SetClip("pop");
    s.Play();
    sources.push_back(&s);
  }
  EXPECT_EQ(Audio().ActiveSourceCount(), 32u);
  EXPECT_EQ(Audio().Backend().VoiceCount(), 32u);
  // One source is taken from the middle and then one from the front, so removal is tried at more
  // than one place in the set; the other 30 must stay active.
  sources[5]->Stop();
  sources[0]->Stop();
  EXPECT_EQ(Audio().ActiveSourceCount(), 30u);
  // Three frames make 0.09 s, while two would reach only 0.06 s and leave the sources playing.
  Steps(3, 0.03f);  // pop is 80 ms
  for (AudioSource* s : sources) EXPECT_TRUE(s->IsPlaying() == false);
  EXPECT_EQ(Audio().ActiveSourceCount(), 0u);
  EXPECT_EQ(Audio().Backend().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, TheHeadlessOutputRecordsWhatWasStartedAndHowEachVoiceSounds) {
  // The cast is to a reference, so any other backend would throw std::bad_cast and fail the test
  // here.
  auto& output = dynamic_cast<HeadlessAudioBackend&>(Audio().Backend());
  Node& other = world.CreateNode("other");
  AudioSource& music = other.AddComponent<AudioSource>();
  music.SetClip(AudioClips::AddSilence("record-music", 2.0));
  music.SetLoop(true);
  music.SetVolume(0.5f);
  music.Play();
  source.SetClip(AudioClips::AddSilence("record-blip", 0.05));
  source.Play();
  source.Play();  // a restart is a second start, on a fresh voice
  // Starts and voices are counted separately: the blip was started twice, but its restart gave the
  // first voice back, so with the music only two voices are held.
  EXPECT_EQ(output.StartCount("record-blip"), 2);
  EXPECT_EQ(output.StartCount("record-music"), 1);
  EXPECT_EQ(output.StartCount("never played"), 0);
  EXPECT_EQ(output.VoiceCount(), 2u);

  const HeadlessAudioBackend::VoiceState* heard = output.VoiceOf("record-music");
  ASSERT_NE(heard, nullptr);
  EXPECT_TRUE(heard->loop);
  EXPECT_FLOAT_EQ(heard->gain, 0.5f);
  music.SetMute(true);
  music.Pause();
  // The voice is looked up again after each change instead of through the earlier pointer. Mute
  // shows as a gain of 0 although the source's volume is still 0.5.
  EXPECT_FLOAT_EQ(output.VoiceOf("record-music")->gain, 0.0f);
  EXPECT_TRUE(output.VoiceOf("record-music")->paused);
  music.UnPause();
  EXPECT_FALSE(output.VoiceOf("record-music")->paused);

  Steps(4, 1.0f / 60.0f);  // the blip has ended and given its voice back; the record stays
  EXPECT_EQ(output.VoiceOf("record-blip"), nullptr);
  EXPECT_EQ(output.StartCount("record-blip"), 2);
  // Clearing empties the start counts only; the looping music keeps its voice.
  output.ClearRecord();
  EXPECT_TRUE(output.StartCounts().empty());
  EXPECT_NE(output.VoiceOf("record-music"), nullptr) << "clearing the record stops nothing";
}

TEST(AudioSourceContentTest, TemplatesStoreEverySettingAndCopiesLeavePlaybackBehind) {
  // Each field gets a value of its own to be read back, and the distances use the extremes of
  // float written in decimal.
  auto parsed = Template::Parse(R"({
      "name": "Speaker",
      "components": [ { "type": "AudioSource", "fields": {
          "clip": "chime", "loop": true, "volume": 0.25, "mute": true,
          "spatialBlend": 0.5, "minDistance": -3.4028235e38, "maxDistance": 3.4028235e38 } } ] })",
                                "speaker.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  World world;
  Node& made = Instantiate(world, *parsed.value());
  auto* source = made.GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Clip(), AudioClips::Find("chime"));
  EXPECT_TRUE(source->Loop());
  EXPECT_EQ(source->Volume(), 0.25f);
  EXPECT_TRUE(source->Mute());
  EXPECT_EQ(source->SpatialBlend(), 0.5f);
  // The decimal in the template rounds to the nearest float, which is exactly FLT_MAX, so the
  // comparison needs no tolerance.
  EXPECT_EQ(source->MinDistance(), -FLT_MAX);
  EXPECT_EQ(source->MaxDistance(), FLT_MAX);

  // The source must really be playing when it is copied, or a silent copy would prove nothing; one
  // frame of 0.1 s is well inside the chime's 0.8 s.
  source->Play();
  world.Step(0.1f);
  // This form of Instantiate copies a live node, not a parsed template: settings carry over,
  // playback state does not.
  Node* copy = Instantiate(made);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<AudioSource>();
  EXPECT_EQ(copied->Clip(), source->Clip());
  EXPECT_TRUE(copied->Loop());
  EXPECT_EQ(copied->Volume(), 0.25f);
  EXPECT_EQ(copied->MinDistance(), -FLT_MAX);
  EXPECT_FALSE(copied->IsPlaying()) << "a copy starts silent";
  EXPECT_TRUE(source->IsPlaying());
}

// Content is stricter than SetClip, which accepts an unknown name until Play: here the parse
// itself fails.
TEST(AudioSourceContentTest, ContentNamingAMissingClipIsALoadErrorAtItsPointer) {
  auto parsed = Template::Parse(
      R"({"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": "clik"}}]})",
      "speaker.json");
  ASSERT_FALSE(parsed.ok());
  // rfind with position 0 is a starts-with test. The message is compared only up to the number of
  // clips, because that number grows with the clips other tests register.
  EXPECT_EQ(
      parsed.error().rfind(
          "speaker.json: /components/0/fields/clip: no audio clip is named \"clik\" (there are ",
          0),
      0u)
      << parsed.error();
  EXPECT_NE(parsed.error().find("click"), std::string::npos) << "the names there are are listed";
}

}  // namespace
}  // namespace engine
