// Audio streams: the effective settings, pause and completion, builders, streams on sources of
// their own, and what subscribes where.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "framework/pools/poolable_element.h"
#include "framework/time_manager.h"

namespace Plinth {
namespace {

using engine::LogLevel;
using Flag = OverrideAudioSettingsFlag;
using Heard = std::vector<std::string>;

class AudioStreamTest : public test::AudioTest {
 protected:
  // Half a second: 30 frames of 1/60 s.
  std::shared_ptr<const engine::AudioClip> _half = test::Clip("half", 0.5);
};

// Each row sets volume, mute and pause on master, group and stream and gives what the source must
// end up with. In the last row the flags leave out the group's volume and pause, so the volume is
// 1.0 x 0.8 = 0.8 and the sound is not paused, while the group's mute still applies because its
// flag is not set.
TEST_F(AudioStreamTest, TheSourcePlaysTheCombinationOfTheThreeLayers) {
  struct Case {
    const char* what;
    float master, group, own;
    bool masterMute, groupMute, ownMute;
    bool masterPause, groupPause, ownPause;
    Flag flags;
    float volume;
    bool mute, paused;
  };
  // clang-format off
  //   what                                      volumes         mute: M  G  S            pause: M  G  S           flags                      volume  mute   paused
  const Case cases[] = {
      {"volumes multiply, stream x master x group", 0.5f, 0.5f, 0.5f, false, false, false, false, false, false, Flag::None,                 0.125f, false, false},
      {"the volume flag leaves the group out",      0.5f, 0.5f, 0.5f, false, false, false, false, false, false, Flag::Volume,               0.25f,  false, false},
      {"master mute always applies",                1.0f, 1.0f, 1.0f, true,  false, false, false, false, false, Flag::Mute,                 1.0f,   true,  false},
      {"group mute",                                1.0f, 1.0f, 1.0f, false, true,  false, false, false, false, Flag::None,                 1.0f,   true,  false},
      {"group mute overridden",                     1.0f, 1.0f, 1.0f, false, true,  false, false, false, false, Flag::Mute,                 1.0f,   false, false},
      {"own mute is never overridden",              1.0f, 1.0f, 1.0f, false, false, true,  false, false, false, Flag::Mute,                 1.0f,   true,  false},
      {"master pause always applies",               1.0f, 1.0f, 1.0f, false, false, false, true,  false, false, Flag::Pause,                1.0f,   false, true},
      {"group pause",                               1.0f, 1.0f, 1.0f, false, false, false, false, true,  false, Flag::None,                 1.0f,   false, true},
      {"group pause overridden",                    1.0f, 1.0f, 1.0f, false, false, false, false, true,  false, Flag::Pause,                1.0f,   false, false},
      {"own pause is never overridden",             1.0f, 1.0f, 1.0f, false, false, false, false, false, true,  Flag::Pause,                1.0f,   false, true},
      {"volume and pause flags, group mute applies", 1.0f, 0.5f, 0.8f, false, true, false, false, true,  false, Flag::Volume | Flag::Pause, 0.8f,   true,  false},
  };
  // clang-format on
  IAudioGroup* group = Groups().GetGroup("Table");
  // Master and group are shared by all rows. Each row writes all nine values after its Play, so
  // nothing from the row before is left when the source is checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Looping keeps the sound from ending on its own, so the row's own Stop is what ends it.
    AudioStream& stream = test::Concrete(AudioStream::Play(_half, {.group = group, .loop = true}));
    AudioContainerExtensions::SetVolume(&Master(), c.master);
    AudioContainerExtensions::SetMute(&Master(), c.masterMute);
    AudioContainerExtensions::SetPause(&Master(), c.masterPause);
    AudioContainerExtensions::SetVolume(group, c.group);
    AudioContainerExtensions::SetMute(group, c.groupMute);
    AudioContainerExtensions::SetPause(group, c.groupPause);
    AudioContainerExtensions::SetVolume(&stream, c.own);
    AudioContainerExtensions::SetMute(&stream, c.ownMute);
    AudioContainerExtensions::SetPause(&stream, c.ownPause);
    // The flags come last, when every layer already has its value, so the source must be worked
    // out again from the flags alone.
    stream.SetOverrideGroupFlags(c.flags);
    const engine::AudioSource& source = *stream.Source();
    EXPECT_FLOAT_EQ(source.Volume(), c.volume);
    EXPECT_EQ(source.Mute(), c.mute);
    EXPECT_EQ(source.IsPaused(), c.paused);
    EXPECT_EQ(stream.AppliedPause(), c.paused);
    stream.Stop();
    // Lifts the master pause before the next row calls Play, which happens ahead of that row's own
    // master settings.
    AudioContainerExtensions::SetPause(&Master(), false);
  }
}

TEST_F(AudioStreamTest, SettingTheFlagsOfAPlayingStreamChangesItsSourceAtOnce) {
  IAudioGroup* group = Groups().GetGroup("Quiet");
  AudioContainerExtensions::SetVolume(group, 0.5f);
  AudioStream& stream = test::Concrete(AudioStream::Play(_half, {.group = group, .loop = true}));
  ASSERT_FLOAT_EQ(stream.Source()->Volume(), 0.5f);
  AudioStreamExtensions::SetOverrideGroupFlags(&stream, Flag::Volume);
  EXPECT_FLOAT_EQ(stream.Source()->Volume(), 1.0f);
}

// The game pause reaches the default group but not the music group. The third stream is in the
// default group as well, but its pause flag leaves the group's pause out.
TEST_F(AudioStreamTest, TheGamePauseHoldsADefaultStreamWhileMusicAndAnOverridingStreamPlayOn) {
  Heard completed;
  auto done = [&](const char* name) {
    // The name is captured by value because the returned callback outlives the parameter. The list
    // is captured by reference and stays alive for the whole test.
    return [&completed, name] { completed.emplace_back(name); };
  };
  AudioStream& effect = test::Concrete(AudioStream::Play(_half, {.onComplete = done("effect")}));
  AudioStream::Play(_half, {.group = Groups().MusicGroup(), .onComplete = done("music")});
  AudioStream::Play(_half, {.overrideGroupFlags = Flag::Pause, .onComplete = done("steady")});
  engine::AudioSource* source = effect.Source();

  Step(10);
  TimeManager::Instance()->SetIsPaused(true);
  EXPECT_TRUE(source->IsPaused());
  const double held = source->PlaybackPosition();
  // 10 + 19 = 29 frames, one short of the clip's end, so nothing may have completed yet.
  Step(19);
  EXPECT_TRUE(completed.empty());
  Step();
  // Both sounds end in the same frame and the test does not fix which comes first, so the names
  // are sorted before they are compared.
  std::sort(completed.begin(), completed.end());
  EXPECT_EQ(completed, (Heard{"music", "steady"})) << "both end on time, in frame 30";
  // Longer than a whole clip, so a held sound whose time still ran would have completed by now.
  Step(40);
  EXPECT_EQ(completed.size(), 2u) << "a held sound never completes";
  EXPECT_EQ(source->PlaybackPosition(), held);

  TimeManager::Instance()->SetIsPaused(false);
  EXPECT_TRUE(source->IsPlaying());
  // The effect was held after 10 of its 30 frames, so 20 are left: nothing after 19, the end after
  // one more.
  Step(19);
  EXPECT_EQ(completed.size(), 2u);
  Step();
  EXPECT_EQ(completed.back(), "effect") << "the rest of the clip, from where it was held";
}

// SetOnComplete adds a callback rather than replacing the one before, so the pool's return and
// both of the test's callbacks run in the order they were added.
TEST_F(AudioStreamTest, StoppingRunsEveryCallbackOnceInOrderBeforeItReturns) {
  Heard heard;
  IAudioStream* stream = AudioStream::Play(_half, {.loop = true});
  AudioStreamExtensions::SetOnComplete(stream, [&] { heard.emplace_back("first"); });
  AudioStreamExtensions::SetOnComplete(stream, [&] { heard.emplace_back("second"); });
  AudioStream& concrete = test::Concrete(stream);
  engine::Ref<engine::Node> copy(concrete.GetNode());
  AudioStreamExtensions::Stop(stream);
  EXPECT_EQ(heard, (Heard{"first", "second"}));
  EXPECT_FALSE(copy->ActiveSelf()) << "the pool's own callback ran first";
  // The first Stop used up the callbacks, so this one has none to run and the list stays at two.
  AudioStreamExtensions::Stop(stream);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AudioStreamTest, ALoopingStreamCompletesOnlyWhenStopped) {
  bool completed = false;
  IAudioStream* stream =
      AudioStream::Play(_half, {.loop = true, .onComplete = [&] { completed = true; }});
  // 300 frames are 5 seconds, ten times the length of the clip.
  Step(300);
  EXPECT_FALSE(completed);
  AudioStreamExtensions::Stop(stream);
  EXPECT_TRUE(completed);
}

TEST_F(AudioStreamTest, AStreamWithoutAClipCompletesAtItsNextCheck) {
  bool completed = false;
  AudioStream::Play(nullptr, {.onComplete = [&] { completed = true; }});
  // Completion is left to the next frame instead of happening inside Play, so a caller has the
  // stream in hand before its callback runs, even with nothing to play.
  EXPECT_FALSE(completed);
  Step();
  EXPECT_TRUE(completed);
}

TEST_F(AudioStreamTest, PlayingAClipAloneTakesAPooledStreamInDefaultThatCompletesWhenTheClipEnds) {
  IAudioStream* stream = AudioStream::Play(_half);
  AudioStream& concrete = test::Concrete(stream);
  EXPECT_EQ(concrete.GetNode().Parent(), &StreamPool().GetNode());
  EXPECT_EQ(stream->Group(), Groups().DefaultGroup());
  EXPECT_EQ(stream->Clip(), _half);
  EXPECT_FLOAT_EQ(concrete.Source()->Volume(), 1.0f);
  EXPECT_FALSE(stream->Loop());
  EXPECT_EQ(StreamPool().ActiveCount(), 1u);
  Step(29);
  EXPECT_EQ(StreamPool().ActiveCount(), 1u);
  Step();
  EXPECT_EQ(StreamPool().ActiveCount(), 0u) << "back in the pool in the frame the clip ended";
  // The pointer can still be read because the copy stays alive in the pool. Its return has cleared
  // the group and the clip, so they are null, not the values of the finished sound.
  EXPECT_EQ(stream->Group(), nullptr);
  EXPECT_EQ(stream->Clip(), nullptr);
}

TEST_F(AudioStreamTest, PlayAppliesEveryOptionGiven) {
  IAudioGroup* group = Groups().GetGroup("Options");
  IAudioStream* stream = AudioStream::Play(_half, {.volume = 0.5f,
                                                   .group = group,
                                                   .id = "opt",
                                                   .loop = true,
                                                   .mute = true,
                                                   .pause = true,
                                                   .overrideGroupFlags = Flag::Mute});
  AudioStream& concrete = test::Concrete(stream);
  EXPECT_EQ(stream->ID(), "opt");
  EXPECT_EQ(stream->Group(), group);
  EXPECT_TRUE(stream->Loop());
  EXPECT_EQ(stream->OverrideGroupFlags(), Flag::Mute);
  // The group is new and at full volume, as is the master, so 0.5 is the stream's own volume. The
  // mute below is also its own, which the Mute flag does not override.
  EXPECT_FLOAT_EQ(concrete.Source()->Volume(), 0.5f);
  EXPECT_TRUE(concrete.Source()->Mute());
  EXPECT_TRUE(concrete.Source()->IsPaused()) << "paused from its first frame";
}

// Five sounds play and end before the sixth starts. Had each use left a handler behind, both
// counts below would be too high.
TEST_F(AudioStreamTest, AMasterChangeReachesEachStreamOnceHoweverOftenItWasReused) {
  for (int i = 0; i < 5; ++i) {
    AudioStream::Play(_half);
    Step(31);
  }
  AudioStream& stream = test::Concrete(AudioStream::Play(_half, {.loop = true}));
  // Every pooled copy listens once (its reset subscribes it), and the settings service writes
  // the volume back; the idle template listens to nothing.
  EXPECT_EQ(MasterLayer().OnVolumeChanged().Count(), StreamPool().Count() + 1);
  // A returned stream has left its group, so the finished sounds add no listeners here and just
  // the current members are counted.
  EXPECT_EQ(Default().Layer().OnVolumeChanged().Count(), Default().Members().size());

  int changes = 0;
  engine::Subscription counting = stream.Layer().OnVolumeChanged().Add([&](float) { ++changes; });
  AudioContainerExtensions::SetVolume(&Master(), 0.25f);
  EXPECT_FLOAT_EQ(stream.Source()->Volume(), 0.25f);
  // The master's change goes straight to the source's volume. The stream's own setting keeps its
  // value, so it reports no change.
  EXPECT_EQ(changes, 0) << "the stream's own layer is not touched";
  // The stream outlives this body and its reset at the world's end sets the layer's volume:
  // the counter on this stack must be gone from the layer by then.
  stream.Layer().OnVolumeChanged().Remove(counting);
}

// Covers the three ways a builder can end: going out of scope, being disposed, and being played.
// The first two give the unplayed stream back, while Play hands it to the caller and leaves the
// builder empty.
TEST_F(AudioStreamTest, ABuilderDroppedOrDisposedBeforePlayGivesItsStreamBack) {
  {
    AudioStream::Builder builder = AudioStream::GetBuilder();
    ASSERT_NE(builder.Stream(), nullptr);
    EXPECT_EQ(StreamPool().ActiveCount(), 1u);
  }
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);

  AudioStream::Builder builder = AudioStream::GetBuilder();
  builder.SetClip(_half).Dispose();
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
  EXPECT_EQ(builder.Stream(), nullptr);
  // Disposing twice must not return the copy twice, so the free count stays at the ten copies the
  // pool started with.
  builder.Dispose();
  EXPECT_EQ(StreamPool().InactiveCount(), 10u);

  AudioStream::Builder played = AudioStream::GetBuilder();
  IAudioStream* stream = played.SetClip(_half).SetLoop(true).Play();
  played.Dispose();
  EXPECT_TRUE(test::Concrete(stream).Source()->IsPlaying()) << "disposing after Play does nothing";
  // Play already gave the stream away, so a second Play has nothing to start and returns null.
  EXPECT_EQ(played.Play(), nullptr);
}

// With a source given, the stream is added to that source's node and the pool is not used. There
// is then no return to reset it, and it keeps its group after the sound completes.
TEST_F(AudioStreamTest, AStreamOnASourceOfItsOwnIsNeverPooledAndStaysAfterCompleting) {
  engine::Node& node = _world->CreateNode("Jukebox");
  auto& source = node.AddComponent<engine::AudioSource>();
  bool completed = false;
  IAudioStream* stream =
      AudioStream::Play(_half, {.source = &source, .onComplete = [&] { completed = true; }});
  AudioStream& concrete = test::Concrete(stream);
  EXPECT_EQ(&concrete.GetNode(), &node);
  EXPECT_EQ(concrete.Source(), &source);
  EXPECT_EQ(stream->Group(), Groups().DefaultGroup());
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
  Step(30);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(node.ActiveSelf());
  EXPECT_EQ(stream->Group(), Groups().DefaultGroup())
      << "only a pooled stream is reset by its return";

  AudioStream::Play(_half, {.source = &source});
  // The first stream is still on the node after completing, and the second Play does not take it
  // up again, so there are two.
  EXPECT_EQ(node.GetComponents<AudioStream>().size(), 2u) << "each Play on a source adds a stream";
}

// A pooled copy is subscribed by its reset, which does not happen here. That the source's loop
// setting still reads true shows that nothing was cleared either.
TEST_F(AudioStreamTest, MadeFromASourceAStreamIsNeitherResetNorSubscribed) {
  auto& source = _world->CreateNode("Radio").AddComponent<engine::AudioSource>();
  source.SetLoop(true);
  AudioStream& stream = AudioStream::CreateFromSource(source);
  EXPECT_FALSE(stream.IsSubscribed());
  EXPECT_TRUE(stream.Loop());
  AudioStream::Builder builder(source);
  EXPECT_FALSE(builder.Stream()->IsSubscribed());
  // One stream comes from CreateFromSource and one from the builder; both add a component to the
  // source's node.
  EXPECT_EQ(source.GetNode().GetComponents<AudioStream>().size(), 2u);
}

TEST_F(AudioStreamTest, ADestroyedStreamLetsGoOfItsLayersAndItsGroup) {
  auto& source = _world->CreateNode("Radio").AddComponent<engine::AudioSource>();
  IAudioStream* stream = AudioStream::Play(_half, {.source = &source, .loop = true});
  // Counted after Play, so this stream's own subscription is included and the count must be one
  // lower once the stream is gone.
  const size_t listeners = MasterLayer().OnVolumeChanged().Count();
  ASSERT_EQ(Default().Members().size(), 1u);
  _world->Destroy(test::Concrete(stream).GetNode());
  Step();
  EXPECT_EQ(MasterLayer().OnVolumeChanged().Count(), listeners - 1);
  EXPECT_TRUE(Default().Members().empty());
  AudioContainerExtensions::SetVolume(&Master(), 0.5f);  // reaches no dead stream
}

TEST_F(AudioStreamTest, AStreamOnANodeThatWasNeverActiveLetsGoWhenDestroyed) {
  // Never woken, so it gets no OnDisable or OnDestroy: its destructor must still let go.
  engine::Node& hidden = _world->CreateNode("HiddenPanel");
  hidden.SetActive(false);
  auto& source = hidden.AddComponent<engine::AudioSource>();
  // Counted before Play, unlike in the test above, so the number must come back to exactly this
  // value.
  const size_t listeners = MasterLayer().OnVolumeChanged().Count();
  AudioStream::Play(_half, {.source = &source});
  _world->Destroy(hidden);
  Step();
  EXPECT_EQ(MasterLayer().OnVolumeChanged().Count(), listeners);
  EXPECT_TRUE(Default().Members().empty());
  AudioContainerExtensions::SetVolume(&Master(), 0.5f);  // reaches no freed stream
  AudioContainerExtensions::SetPause(&Default(), true);
}

// The pool's return runs before the caller's callback, so the Play inside the callback gets the
// copy that has just been freed, while that copy is still completing. Clearing the callbacks after
// running them would also remove the new sound's return to the pool, and the copy would never come
// back.
TEST_F(AudioStreamTest, ACallbackThatStartsANewSoundOnTheFreedCopyKeepsThatSoundsReturn) {
  IAudioStream* next = nullptr;
  AudioStream::Play(_half, {.onComplete = [&] { next = AudioStream::Play(_half); }});
  Step(30);
  ASSERT_NE(next, nullptr);
  AudioStream& chained = test::Concrete(next);
  EXPECT_TRUE(chained.GetNode().ActiveSelf()) << "the freed copy plays the next sound";
  // The second sound was given no callback of its own, so the single one is the pool's.
  EXPECT_EQ(chained.CallbackCount(), 1u) << "its return to the pool is still registered";
  Step(30);
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
  // The pool made no eleventh copy, as the chained sound used one that was already there.
  EXPECT_EQ(StreamPool().Count(), 10u);
}

// The nested Stop arrives while the first callback is still running and the second has yet to run.
// Each must run once, whichever of the two calls gets to the second.
TEST_F(AudioStreamTest, AStopFromInsideACompletionRunsNoCallbackTwice) {
  Heard heard;
  IAudioStream* stream = AudioStream::Play(_half, {.loop = true});
  AudioStreamExtensions::SetOnComplete(stream, [&] {
    heard.emplace_back("first");
    AudioStreamExtensions::Stop(stream);
  });
  AudioStreamExtensions::SetOnComplete(stream, [&] { heard.emplace_back("second"); });
  AudioStreamExtensions::Stop(stream);
  EXPECT_EQ(heard, (Heard{"first", "second"}));
}

TEST_F(AudioStreamTest, FreeOperationsOnAnAbsentStreamSayStreamNotFound) {
  IAudioStream* none = nullptr;
  EXPECT_EQ(AudioStreamExtensions::SetID(none, "x"), nullptr);
  EXPECT_EQ(AudioStreamExtensions::SetOnComplete(none, [] {}), nullptr);
  EXPECT_EQ(AudioStreamExtensions::SetOverrideGroupFlags(none, Flag::Volume), nullptr);
  // The fourth call on the null stream. Each of the four logs one warning, and the three setters
  // also return null, so a chain of calls passes the null on.
  AudioStreamExtensions::Stop(none);
  EXPECT_EQ(_log.Lines(),
            std::vector<engine::LogLine>(4, {LogLevel::Warning, "Stream not found."}));
}

// Reset is called directly on a sound that is still playing, so the blank state seen here is its
// own work and not that of the return to the pool.
TEST_F(AudioStreamTest, ResettingLeavesTheStreamBlankAndSubscribed) {
  IAudioStream* stream = AudioStream::Play(_half, {.volume = 0.3f,
                                                   .group = Groups().MusicGroup(),
                                                   .id = "x",
                                                   .loop = true,
                                                   .overrideGroupFlags = Flag::Volume});
  AudioStream& concrete = test::Concrete(stream);
  concrete.SetOnComplete([] {});
  concrete.Reset();
  EXPECT_EQ(stream->ID(), std::nullopt);
  EXPECT_EQ(stream->Group(), nullptr);
  EXPECT_EQ(stream->Clip(), nullptr);
  EXPECT_FALSE(stream->Loop());
  EXPECT_EQ(stream->OverrideGroupFlags(), Flag::None);
  // The pool's own return is dropped together with the added callback, so a stream reset this way
  // no longer goes back by completing.
  EXPECT_EQ(concrete.CallbackCount(), 0u);
  EXPECT_EQ(concrete.Settings().Volume(), 1.0f);
  EXPECT_TRUE(concrete.IsSubscribed());
  // The reset also takes the stream off the group's member list, besides clearing the stream's own
  // link to the group.
  EXPECT_TRUE(Music().Members().empty());
}

}  // namespace
}  // namespace Plinth
