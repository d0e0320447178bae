// What the game sounds like, read off the headless output: which clip each moment of play
// starts, the music loop in its group, and the start screen's sound switch across restarts.
#include "game/audio/game_sounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/audio/audio.h"
#include "framework/data/data_manager.h"
#include "framework/time_manager.h"
#include "game/flow/game_controller.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/sound_toggle.h"
#include "game/ui/ui_controller.h"
#include "tests/game/finish/finish_test_support.h"

namespace game::test {
namespace {

using engine::AudioClips;

// The game with the audio services boot makes, in boot's order.
class GameSoundsTest : public FinishTest {
 protected:
  // The base fixture has made the world by now, and no test has opened the game yet, so the scene
  // finds the services when it loads.
  GameSoundsTest() { AddAudioServices(); }

  void AddAudioServices() {
    _world->CreateNode("TimeManager").AddComponent<Plinth::TimeManager>();
    _world->CreateNode("AudioGroupManager").AddComponent<Plinth::AudioGroupManager>();
    _world->CreateNode("AudioSettingsManager").AddComponent<Plinth::AudioSettingsManager>();
    _world->CreateNode("AudioStreamManager").AddComponent<Plinth::AudioStreamManager>();
  }
  // The program quits and starts again on the same preferences.
  void Reopen(std::vector<std::string> levels) {
    // The new world has no service nodes, so they are added again before the game opens, just as
    // in the constructor.
    NewWorld(true);
    AddAudioServices();
    OpenGame(std::move(levels));
  }

  [[nodiscard]] engine::HeadlessAudioBackend& Output() const {
    // A cast to a reference throws if the backend is not the headless one, so a wrong setup ends
    // the test here instead of giving a null pointer.
    return dynamic_cast<engine::HeadlessAudioBackend&>(
        _world->GetSystem<engine::AudioSystem>().Backend());
  }
  [[nodiscard]] int Starts(std::string_view clip) const { return Output().StartCount(clip); }
  [[nodiscard]] Plinth::IAudioSettingsLayer& Master() const {
    return Plinth::AudioSettingsManager::Instance()->Settings();
  }
  [[nodiscard]] Plinth::IAudioGroup& Group(std::string_view id) const {
    return *Plinth::AudioGroupManager::Instance()->GetGroup(id);
  }
  // The path is relative to the HUD's node, so "Restart" is a direct child and "StartScreen/Sound"
  // lies one level deeper. A wrong path is named in the failure.
  [[nodiscard]] engine::Button& ButtonAt(const char* path) const {
    engine::Node* node = Hud().GetNode().Find(path);
    EXPECT_NE(node, nullptr) << path;
    return *node->GetComponent<engine::Button>();
  }
  [[nodiscard]] std::string SoundLabel() const {
    return Hud().GetNode().Find("StartScreen/Sound/Label")->GetComponent<engine::Text>()->GetText();
  }
};

// HookCase takes the fixture by reference, and the fixture takes HookCase as its parameter type.
// Declaring the class first breaks that circle.
class GameSoundHookTest;

// One moment of play and the clips it must start (each exactly as often as given).
struct HookCase {
  const char* name;
  std::function<void(GameSoundHookTest&)> before;  // sets the moment up; the record is cleared
  std::function<void(GameSoundHookTest&)> play;
  // Clips not listed are not checked, so a clip that must stay silent has to be listed with 0.
  std::vector<std::pair<std::string_view, int>> heard;
};

// GoogleTest finds this function by the type of its argument and prints the name; otherwise it
// would print the raw bytes of the case.
void PrintTo(const HookCase& c, std::ostream* out) {
  *out << c.name;
}

// The cases are lambdas outside the class and cannot call the protected helpers of the base
// fixtures, so these public methods pass the calls on.
class GameSoundHookTest : public GameSoundsTest, public ::testing::WithParamInterface<HookCase> {
 public:
  void Open(std::vector<std::string> levels) { OpenGame(std::move(levels)); }
  void Start() { StartLevel(); }
  void Tap() { TapNextFrame(); }
  void Frames(int frames) { Step(frames); }
  void Seconds(float seconds) { StepSeconds(seconds); }
  // This opens the finish level and loads the clothes but does not run to the line, so that Finish
  // can be the part whose sounds are counted.
  void ToFinish(int clothes) {
    OpenFinishLine();
    Carry(clothes, 0);
  }
  void Finish() {
    ReachFinish();
    RunToWin();
    StepSeconds(2.0f);  // the last clothes of the pile come down after the panel is up
  }
  GameController& Controller() { return Game(); }
  engine::Button& Button(const char* path) { return ButtonAt(path); }
  bool MachineCanMove() { return Machine().CanMove(); }
  int32_t Gems() { return Progress().GemsCount(); }
};

TEST_P(GameSoundHookTest, StartsItsClipsAsOftenAsThePlayCalls) {
  const HookCase& c = GetParam();
  c.before(*this);
  // Clearing after the setup drops its sounds. In the tap case, for example, Start has already
  // played one jump, and without this the count would be 2 instead of 1.
  Output().ClearRecord();
  c.play(*this);
  for (const auto& [clip, times] : c.heard) EXPECT_EQ(Starts(clip), times) << clip;
}

// The name of each case becomes part of the test's name, so it may hold only letters, digits and
// underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(
    Moments, GameSoundHookTest,
    ::testing::Values(
        HookCase{"tap",
                 [](auto& fixture) {
                   fixture.Open({"flat"});
                   fixture.Start();
                   fixture.Frames(2);
                 },
                 [](auto& fixture) {
                   // The tap takes effect in the next frame, so one has to run before the jump can
                   // be heard.
                   fixture.Tap();
                   fixture.Frames(1);
                 },
                 {{AudioClips::kJump, 1}}},
        HookCase{"start_jumps_at_once",
                 [](auto& fixture) { fixture.Open({"flat"}); },
                 [](auto& fixture) { fixture.Start(); },
                 {{AudioClips::kJump, 1}}},
        HookCase{"swallowed_cloth",
                 [](auto& fixture) { fixture.Open({"rummage"}); },
                 [](auto& fixture) { fixture.Frames(1); },  // the second cloth comes into reach
                 {{AudioClips::kSwallow, 1}}},
        HookCase{"gem",
                 [](auto& fixture) {
                   fixture.Open({"gems"});
                   fixture.Start();
                 },
                 [](auto& fixture) {
                   const int32_t before = fixture.Gems();
                   // The loop stops in the frame in which the gem count changes, so a later gem
                   // cannot add a second sound. The limit of 90 frames, a second and a half, ends
                   // it if no gem is reached.
                   for (int frame = 0; frame < 90 && fixture.Gems() == before; ++frame)
                     fixture.Frames(1);
                 },
                 {{AudioClips::kGem, 1}}},
        HookCase{"saw_hit_drop_and_loss",
                 [](auto& fixture) {
                   fixture.Open({"saw_ahead"});
                   fixture.Start();
                 },
                 [](auto& fixture) {
                   // The machine loses its freedom to move when it hits the saw, which ends the
                   // loop. The extra 0.3 seconds below leave time for the sounds that follow the
                   // hit.
                   for (int frame = 0; frame < 60 && fixture.MachineCanMove(); ++frame)
                     fixture.Frames(1);
                   fixture.Seconds(0.3f);
                 },
                 // one cloth held, two taken: one thrown out, then nothing left to give
                 {{AudioClips::kHit, 1}, {AudioClips::kDrop, 1}, {AudioClips::kLose, 1}}},
        HookCase{"loss_once_per_attempt",
                 [](auto& fixture) {
                   fixture.Open({"flat"});
                   fixture.Start();
                 },
                 [](auto& fixture) {
                   fixture.Controller().Lose();
                   // The second call finds the attempt already lost and must not start the tune
                   // again.
                   fixture.Controller().Lose();
                 },
                 {{AudioClips::kLose, 1}, {AudioClips::kWin, 0}}},
        HookCase{"finish_pile_flash_and_win",
                 [](auto& fixture) { fixture.ToFinish(6); },
                 [](auto& fixture) { fixture.Finish(); },  // six clothes of 24 reach the x2 band
                 {{AudioClips::kLand, 6},
                  {AudioClips::kFlash, 2},
                  {AudioClips::kWin, 1},
                  {AudioClips::kLose, 0}}},
        HookCase{"restart_button",
                 [](auto& fixture) { fixture.Open({"flat"}); },
                 [](auto& fixture) { fixture.Button("Restart").Click(); },
                 {{AudioClips::kButton, 1}}},
        HookCase{"sound_button",
                 [](auto& fixture) { fixture.Open({"flat"}); },
                 [](auto& fixture) { fixture.Button("StartScreen/Sound").Click(); },
                 {{AudioClips::kButton, 1}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(GameSoundsTest, ClothesSwallowedInOneFrameAreOneGulp) {
  OpenGame({"wardrobe"});  // five clothes in reach at the first frame
  EXPECT_EQ(Hud().ClothCollected(), 5);
  // The count of starts stays at one although five clothes were collected, so the sound belongs to
  // the frame and not to the single cloth.
  EXPECT_EQ(Starts(AudioClips::kSwallow), 1);
}

TEST_F(GameSoundsTest, EffectsPlayInTheDefaultGroupAndGoBackToThePoolWhenDone) {
  OpenGame({"flat"});
  StartLevel();
  // The stream is looked up by its clip, because effects are played without an id that the test
  // could ask for.
  Plinth::IAudioStream* jump = Group(Plinth::AudioGroupManager::Constants::DefaultGroupID)
                                   .GetStreamByClip(AudioClips::kJump);
  ASSERT_NE(jump, nullptr);
  EXPECT_FALSE(jump->Loop());
  // Half a second is longer than the jump sound. Afterwards the stream must have left the group
  // and the output must hold no voice for it.
  StepSeconds(0.5f);
  EXPECT_EQ(Group(Plinth::AudioGroupManager::Constants::DefaultGroupID)
                .GetStreamByClip(AudioClips::kJump),
            nullptr);
  EXPECT_EQ(Output().VoiceOf(AudioClips::kJump), nullptr);
}

TEST_F(GameSoundsTest, TheMusicLoopsInTheMusicGroupThroughRestartsAndSceneLoads) {
  OpenGame({"flat"});
  Plinth::IAudioStream* music =
      Group(Plinth::AudioGroupManager::Constants::MusicGroupID).GetStream(GameMusic::kStreamID);
  // The music has a fixed stream id, so it can be found again after a scene load and counted by
  // that id at the end.
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->Loop());
  EXPECT_EQ(music->Clip()->Name(), AudioClips::kMusic);
  ASSERT_NE(Output().VoiceOf(AudioClips::kMusic), nullptr);
  EXPECT_TRUE(Output().VoiceOf(AudioClips::kMusic)->loop);

  StartLevel();
  Game().Lose();
  Game().Restart();
  StepSeconds(12.0f);  // past the end of the clip: it comes round again
  // Opening the scene again brings up a new set of scene nodes. The music from before must still
  // be playing, and the new scene must not start another.
  auto opened = engine::SceneLoader::Of(*_world).OpenNow("Game");
  ASSERT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
  Step();
  EXPECT_EQ(Starts(AudioClips::kMusic), 1) << "one loop, started once, never doubled";
  // The start count alone would miss an extra stream that holds no voice of its own, so the
  // streams under the music's id are counted too.
  EXPECT_EQ(Group(Plinth::AudioGroupManager::Constants::MusicGroupID)
                .GetStreams(GameMusic::kStreamID)
                ->size(),
            1u);
}

TEST_F(GameSoundsTest, PausingTheGameHoldsTheEffectsWhileTheMusicPlaysOn) {
  OpenGame({"flat"});
  StartLevel();
  Game().Lose();  // the lose tune rings for a second
  auto& time = *Plinth::TimeManager::Instance();
  time.SetIsPaused(true);
  // A frame has to run before the pause reaches the voices, and the same holds below when the
  // pause is lifted.
  Step();
  ASSERT_NE(Output().VoiceOf(AudioClips::kLose), nullptr);
  EXPECT_TRUE(Output().VoiceOf(AudioClips::kLose)->paused);
  EXPECT_FALSE(Output().VoiceOf(AudioClips::kMusic)->paused);
  // Two seconds are twice the length of the tune, so it would have ended by now had the pause not
  // held it.
  StepSeconds(2.0f);
  EXPECT_NE(Output().VoiceOf(AudioClips::kLose), nullptr) << "held, not ended";
  time.SetIsPaused(false);
  Step();
  EXPECT_FALSE(Output().VoiceOf(AudioClips::kLose)->paused);
  // The tune goes on from where it was held, and one more second is enough to finish it.
  StepSeconds(1.0f);
  EXPECT_EQ(Output().VoiceOf(AudioClips::kLose), nullptr);
}

TEST_F(GameSoundsTest, TheSoundSwitchSetsTheStoredMasterVolumeAndShowsItAfterARestart) {
  OpenGame({"flat"});
  EXPECT_EQ(SoundLabel(), "SOUND ON");
  EXPECT_FLOAT_EQ(Output().VoiceOf(AudioClips::kMusic)->gain, 1.0f);

  ButtonAt("StartScreen/Sound").Click();
  // The first check reads the live volume and the second the stored one. The switch has to change
  // both: the first silences what is playing, and the second carries over to the next start.
  EXPECT_FLOAT_EQ(Master().Volume(), 0.0f);
  EXPECT_FLOAT_EQ(Progress().MasterVolume(), 0.0f);
  EXPECT_EQ(SoundLabel(), "SOUND OFF");
  EXPECT_FLOAT_EQ(Output().VoiceOf(AudioClips::kMusic)->gain, 0.0f) << "the music falls silent";
  StartLevel();
  // The jump starts after the switch was turned off, so this shows that new voices take on the
  // master volume as well as those already playing.
  EXPECT_FLOAT_EQ(Output().VoiceOf(AudioClips::kJump)->gain, 0.0f) << "and so do the effects";

  // Nobody touches the switch after this restart, so the volume, the label and the music's gain
  // can come only from the stored value.
  Reopen({"flat"});
  EXPECT_FLOAT_EQ(Master().Volume(), 0.0f);
  EXPECT_EQ(SoundLabel(), "SOUND OFF");
  EXPECT_FLOAT_EQ(Output().VoiceOf(AudioClips::kMusic)->gain, 0.0f);

  ButtonAt("StartScreen/Sound").Click();
  EXPECT_FLOAT_EQ(Progress().MasterVolume(), 1.0f);
  EXPECT_EQ(SoundLabel(), "SOUND ON");
  EXPECT_FLOAT_EQ(Output().VoiceOf(AudioClips::kMusic)->gain, 1.0f);
  // The second restart checks the way back: turning the sound on again must be stored as well.
  Reopen({"flat"});
  EXPECT_EQ(SoundLabel(), "SOUND ON");
}

TEST_F(GameSoundsTest, TheSwitchFollowsAVolumeSetElsewhere) {
  OpenGame({"flat"});
  // The volume is changed through the audio settings and not with a click. The label and the
  // switch's own state must follow at once, as no frame is run before the checks.
  Plinth::AudioContainerExtensions::SetVolume(Plinth::AudioSettingsManager::Instance(), 0.0f);
  EXPECT_EQ(SoundLabel(), "SOUND OFF");
  EXPECT_FALSE(Hud().GetNode().Find("StartScreen/Sound")->GetComponent<SoundToggle>()->SoundOn());
}

// This test uses no fixture, because both fixtures above it would add the audio services whose
// absence is the point here.
TEST(GameSoundsWithoutServicesTest, PlayingWithoutTheAudioServicesIsSilentAndQuiet) {
  engine::LogCapture log;
  engine::World world;
  PlaySound(AudioClips::kJump);
  world.CreateNode("Music").AddComponent<GameMusic>();
  world.Step(1.0f / 60.0f);
  // No line at any level is allowed, so missing services are not treated as worth a warning.
  EXPECT_EQ(log.Lines().size(), 0u);
  // Neither the effect nor the music component may reach the output by another way, so it holds no
  // voice at all.
  EXPECT_EQ(world.GetSystem<engine::AudioSystem>().Backend().VoiceCount(), 0u);
}

}  // namespace
}  // namespace game::test
