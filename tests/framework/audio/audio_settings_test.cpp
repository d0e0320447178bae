// Settings layers: their events, volume tweens, the container operations and the master
// settings service with its stored volumes.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_test_support.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/prefs/prefs.h"
#include "framework/data/data_manager.h"
#include "framework/time_manager.h"

namespace Plinth {
namespace {

using engine::LogLevel;
using Heard = std::vector<std::string>;

// Writes every event of a layer as text, in order.
class LayerListener {
 public:
  // Subscribes on construction, so only events raised after that are heard; tests rely on this by
  // creating the listener after the changes they want to leave out. The handlers hold a pointer to
  // this object, so it must stay where it is while the layer can raise events.
  explicit LayerListener(IAudioSettingsLayer& layer) {
    layer.OnVolumeChanged().Add([this](float v) { heard.push_back(fmt::format("volume {}", v)); });
    layer.OnMute().Add([this](bool v) { heard.push_back(fmt::format("mute {}", v)); });
    layer.OnPause().Add([this](bool v) { heard.push_back(fmt::format("pause {}", v)); });
  }
  Heard heard;
};

// Adds nothing to the shared audio fixture; it only gives these tests their own suite name.
class AudioSettingsTest : public test::AudioTest {};

TEST_F(AudioSettingsTest, VolumeIsAnnouncedOnEverySetMuteAndPauseOnlyWhenTheyChange) {
  AudioSettingsLayer layer;
  LayerListener listener(layer);
  // Hides the fixture's Step function inside this test, which needs no frames to pass.
  struct Step {
    const char* what;
    std::function<void()> act;
    Heard expected;
  };
  // The steps share one layer and build on each other, so their order matters: "mute on again" is
  // silent only because the step before it turned mute on.
  const Step steps[] = {
      {"volume to its value", [&] { layer.SetVolume(1.0f); }, {"volume 1"}},
      {"volume changed", [&] { layer.SetVolume(0.25f); }, {"volume 0.25"}},
      {"volume beyond 1 is kept", [&] { layer.SetVolume(1.5f); }, {"volume 1.5"}},
      {"mute to its value", [&] { layer.SetMute(false); }, {}},
      {"mute on", [&] { layer.SetMute(true); }, {"mute true"}},
      {"mute on again", [&] { layer.SetMute(true); }, {}},
      {"pause to its value", [&] { layer.SetPause(false); }, {}},
      {"pause on", [&] { layer.SetPause(true); }, {"pause true"}},
      {"pause off", [&] { layer.SetPause(false); }, {"pause false"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Drops the events of earlier steps, so each expectation lists only what its own step raised.
    listener.heard.clear();
    step.act();
    EXPECT_EQ(listener.heard, step.expected);
  }
  EXPECT_EQ(layer.Volume(), 1.5f);
  EXPECT_TRUE(layer.Mute());
  EXPECT_FALSE(layer.Pause());
}

TEST_F(AudioSettingsTest, ResetAnnouncesTheVolumeAlwaysAndMuteAndPauseOnlyIfTheyWereSet) {
  AudioSettingsLayer layer;
  LayerListener listener(layer);
  layer.Reset();
  // Mute and pause were already off, so only the volume is announced, even though it was 1 before.
  EXPECT_EQ(listener.heard, Heard{"volume 1"});

  layer.SetVolume(0.3f);
  layer.SetMute(true);
  layer.SetPause(true);
  listener.heard.clear();
  layer.Reset();
  // The order is part of the check: volume first, then mute, then pause.
  EXPECT_EQ(listener.heard, (Heard{"volume 1", "mute false", "pause false"}));
}

TEST_F(AudioSettingsTest, AVolumeTweenAnnouncesEveryStepAndEndsOnItsValue) {
  AudioSettingsLayer layer;
  std::vector<float> steps;
  layer.OnVolumeChanged().Add([&](float v) { steps.push_back(v); });
  // The target comes first, then the duration in seconds.
  layer.TweenVolume(0.0f, 1.0f);
  Step(30);
  // Guards the loop below and the call to back(), which needs at least one element.
  ASSERT_FALSE(steps.empty());
  // Strictly falling, so no step repeats a value or goes back up.
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]);
  EXPECT_EQ(layer.Volume(), steps.back());
  EXPECT_GT(layer.Volume(), 0.0f);

  // With the 30 frames before it this makes 70, past the end of the one-second tween.
  Step(40);
  EXPECT_EQ(layer.Volume(), 0.0f);
  const size_t count = steps.size();
  Step(10);
  EXPECT_EQ(steps.size(), count) << "a finished tween steps no more";
}

TEST_F(AudioSettingsTest, SettingTheVolumeStopsARunningTween) {
  AudioSettingsLayer layer;
  layer.TweenVolume(0.0f, 1.0f);
  Step(10);
  layer.SetVolume(0.8f);
  // Attached after the volume was set, so that change is not heard and any event would have to
  // come from the old tween.
  LayerListener listener(layer);
  Step(60);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(layer.Volume(), 0.8f);
}

TEST_F(AudioSettingsTest, StopTweenLeavesTheLastSteppedValueAndAnnouncesNothing) {
  AudioSettingsLayer layer;
  layer.TweenVolume(0.0f, 1.0f);
  Step(30);
  const float halfway = layer.Volume();
  // Both bounds are asserted so that the tween is known to be under way; stopping a finished or
  // unstarted one would prove nothing.
  ASSERT_GT(halfway, 0.0f);
  ASSERT_LT(halfway, 1.0f);
  // Added before the stop, so an announcement made by StopTween itself would be heard as well.
  LayerListener listener(layer);
  layer.StopTween();
  Step(60);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(layer.Volume(), halfway);
}

TEST_F(AudioSettingsTest, ANewTweenAndResetEachStopTheRunningOne) {
  AudioSettingsLayer layer;
  layer.TweenVolume(0.0f, 1.0f);
  Step(10);
  // Aims the other way and lasts half as long. The 60 frames below cover both durations, so a
  // first tween still running would have pulled the volume off 1.
  layer.TweenVolume(1.0f, 0.5f);
  Step(60);
  EXPECT_EQ(layer.Volume(), 1.0f) << "the first tween no longer pulls towards 0";

  layer.TweenVolume(0.0f, 1.0f);
  Step(10);
  // Sets the volume back to 1 as well as stopping the tween, so the value must still be 1 after
  // the old tween's time is up.
  layer.Reset();
  Step(60);
  EXPECT_EQ(layer.Volume(), 1.0f);
}

TEST_F(AudioSettingsTest, TheTweenOperationHandsTheStartedTweenToTheCallerOnce) {
  int handed = 0;
  bool completed = false;
  IAudioGroup* group = Groups().GetGroup("Tweened");
  IAudioGroup* same =
      AudioContainerExtensions::TweenVolume(group, 0.5f, 0.25f, [&](engine::Tween& tween) {
        ++handed;
        tween.OnComplete([&] { completed = true; });
      });
  EXPECT_EQ(same, group);
  EXPECT_EQ(handed, 1);
  Step(20);
  EXPECT_TRUE(completed);
  EXPECT_EQ(group->Settings().Volume(), 0.5f);
}

TEST_F(AudioSettingsTest, ContainerOperationsChainAndAnAbsentContainerIsReportedEachTime) {
  IAudioGroup* group = Groups().GetGroup("Chained");
  // Runs from the inside out: volume, then mute, then pause. Each call returns the container it
  // was given, so the outermost result is the group again.
  EXPECT_EQ(
      AudioContainerExtensions::SetPause(
          AudioContainerExtensions::SetMute(AudioContainerExtensions::SetVolume(group, 0.4f), true),
          true),
      group);
  EXPECT_EQ(group->Settings().Volume(), 0.4f);
  EXPECT_TRUE(group->Settings().Mute());
  EXPECT_TRUE(group->Settings().Pause());

  IAudioGroup* none = nullptr;
  EXPECT_EQ(AudioContainerExtensions::SetVolume(none, 0.5f), nullptr);
  EXPECT_EQ(AudioContainerExtensions::SetMute(none, true), nullptr);
  EXPECT_EQ(AudioContainerExtensions::SetPause(none, true), nullptr);
  EXPECT_EQ(AudioContainerExtensions::TweenVolume(none, 0.5f, 1.0f), nullptr);
  EXPECT_EQ(AudioContainerExtensions::StopTween(none), nullptr);
  // Compares the whole log: five calls give five warnings, and nothing else may have been written.
  EXPECT_EQ(_log.Lines(),
            std::vector<engine::LogLine>(5, {LogLevel::Warning, "Container not found."}));
}

TEST_F(AudioSettingsTest, AFreshInstallStartsAtFullVolumeAndStoresNothingUntilAChange) {
  EXPECT_EQ(MasterLayer().Volume(), 1.0f);
  EXPECT_EQ(Music().Settings().Volume(), 1.0f);
  EXPECT_FALSE(engine::Prefs().HasKey("MasterVolume")) << "loaded values are not written back";
  EXPECT_FALSE(engine::Prefs().HasKey("MusicVolume"));
  EXPECT_FALSE(MasterLayer().Mute());
  EXPECT_FALSE(MasterLayer().Pause());
}

TEST_F(AudioSettingsTest, ChangedVolumesAreStoredAtOnceAndTheNextStartBeginsWithThem) {
  AudioContainerExtensions::SetVolume(&Master(), 0.3f);
  AudioContainerExtensions::SetVolume(&Music(), 0.6f);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MasterVolume", 1.0f), 0.3f);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MusicVolume", 1.0f), 0.6f);

  // Brings the services up again, so the values below can only come from the stored preferences.
  // The Default group's volume is not stored and starts at 1.
  Restart();
  EXPECT_FLOAT_EQ(MasterLayer().Volume(), 0.3f);
  EXPECT_FLOAT_EQ(Music().Settings().Volume(), 0.6f);
  EXPECT_EQ(Default().Settings().Volume(), 1.0f);
}

TEST_F(AudioSettingsTest, EveryStepOfAMasterVolumeTweenIsWritten) {
  MasterLayer().TweenVolume(0.0f, 1.0f);
  // 70 frames cover the one-second tween and some frames after its end.
  for (int frame = 0; frame < 70; ++frame) {
    Step();
    // The fallback of -1 is no value the tween passes through, so a missing key fails the check in
    // the first frame.
    ASSERT_FLOAT_EQ(engine::Prefs().GetFloat("MasterVolume", -1.0f), MasterLayer().Volume())
        << frame;
  }
}

// The services' layers tween in the services' world even when another world stepped last,
// and a group's tween ends with the group manager that owns it.
TEST_F(AudioSettingsTest, LayerTweensRunInTheirHoldersWorldAndEndWithTheirOwner) {
  engine::World other;
  other.Step(1.0f / 60.0f);  // the current world for ownerless tweens is now the other one
  MasterLayer().TweenVolume(0.0f, 1.0f);
  // Keeps the group alive after its manager is destroyed, so its layer can still be checked.
  std::shared_ptr<AudioGroup> music = Music().shared_from_this();
  engine::Tween fade = music->Layer().TweenVolume(0.0f, 1.0f);
  Step(30);
  EXPECT_LT(MasterLayer().Volume(), 1.0f);
  EXPECT_LT(music->Layer().Volume(), 1.0f);

  std::vector<float> heard;
  music->Layer().OnVolumeChanged().Add([&](float v) { heard.push_back(v); });
  // Destroys the manager that owns the group's tween, at a point where the tween is still running.
  _world->Destroy(Groups().GetNode());
  Step(40);
  EXPECT_LE(heard.size(), 1u) << "at most the frame of the destruction steps";
  EXPECT_FALSE(fade.IsActive());
  // 30 and 40 frames would have been enough to reach 0, so a volume above it shows that the tween
  // ended early.
  EXPECT_GT(music->Layer().Volume(), 0.0f);

  // With its owner gone a layer sets the volume at once.
  EXPECT_FALSE(music->Layer().TweenVolume(0.25f, 1.0f).IsActive());
  EXPECT_EQ(music->Layer().Volume(), 0.25f);
}

TEST_F(AudioSettingsTest, MuteAndPauseOfTheMasterAndTheMusicAreNotStored) {
  // Mute and pause are changed without touching a volume, so a stored key would mean that these
  // events write too.
  AudioContainerExtensions::SetMute(&Master(), true);
  AudioContainerExtensions::SetPause(&Master(), true);
  AudioContainerExtensions::SetMute(&Music(), true);
  EXPECT_FALSE(engine::Prefs().HasKey("MasterVolume"));
  EXPECT_FALSE(engine::Prefs().HasKey("MusicVolume"));
}

TEST_F(AudioSettingsTest, ASecondSettingsServiceRemovesItsNodeAndLeavesTheFirstUntouched) {
  AudioContainerExtensions::SetVolume(&Master(), 0.4f);
  // Written straight to the preferences, behind the first service's back. If the second service
  // loaded its volume into the first, the first would show 0.9 instead of 0.4.
  engine::Prefs().SetFloat("MasterVolume", 0.9f);
  engine::Node& second = _world->CreateNode("Second");
  // Tracks the node without keeping it alive, so its removal can be seen after the step.
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<AudioSettingsManager>();
  Step();
  EXPECT_TRUE(secondRef.Expired());
  // The first service must stay the registered instance after the second one is gone.
  EXPECT_EQ(AudioSettingsManager::Instance(), &Master());
  EXPECT_EQ(MasterLayer().Volume(), 0.4f);
}

TEST_F(AudioSettingsTest, WithoutTheGroupServiceOnlyTheMasterVolumeIsLoadedAndStored) {
  engine::Prefs().SetFloat("MasterVolume", 0.7f);
  engine::Prefs().SetFloat("MusicVolume", 0.2f);
  // Replaces the fixture's world, and with it all the services that SetUp made, so this test can
  // add only those it wants.
  _world = std::make_unique<engine::World>();
  _world->CreateNode("DataManager").AddComponent<DataManager>();
  // Added after the data manager because the volumes are loaded as soon as the component is added;
  // the checks below run without a single step.
  auto& master = _world->CreateNode("AudioSettingsManager").AddComponent<AudioSettingsManager>();
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "Container not found."));
  EXPECT_FLOAT_EQ(master.Settings().Volume(), 0.7f);
  AudioContainerExtensions::SetVolume(&master, 0.5f);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MasterVolume", 1.0f), 0.5f);
  // Differs from the master's value, so a write to the wrong key or a reset to 1 would show.
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MusicVolume", 1.0f), 0.2f);
}

TEST_F(AudioSettingsTest,
       WithoutTheDataServiceTheVolumesAreNeitherLoadedNorStoredAndThatIsReported) {
  engine::Prefs().SetFloat("MasterVolume", 0.7f);
  // The new world has no data manager, so the stored 0.7 cannot be loaded and the master keeps its
  // starting volume of 1.
  _world = std::make_unique<engine::World>();
  auto& master = _world->CreateNode("AudioSettingsManager").AddComponent<AudioSettingsManager>();
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "there is no data manager"));
  EXPECT_EQ(master.Settings().Volume(), 1.0f);
  AudioContainerExtensions::SetVolume(&master, 0.5f);
  // Still the value from the start of the test: the change to 0.5 took effect in the layer but was
  // not stored.
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MasterVolume", 1.0f), 0.7f);
}

}  // namespace
}  // namespace Plinth
