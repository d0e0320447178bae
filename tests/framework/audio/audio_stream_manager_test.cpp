// The stream manager's pool and the audio button.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "framework/pools/pool_handle.h"

namespace Plinth {
namespace {

class AudioStreamManagerTest : public test::AudioTest {
 protected:
  // At the fixture's 1/60 s per step this clip lasts 30 frames, so Step(30) is what brings a sound
  // started just before it to its end.
  std::shared_ptr<const engine::AudioClip> _half = test::Clip("half", 0.5);
};

// Expects a source with no spatial part. lowest() is the most negative float, not the smallest
// positive one that min() would give, so the minimum distance lies below zero.
void ExpectFlatSource(const engine::AudioSource& source) {
  EXPECT_EQ(source.SpatialBlend(), 0.0f);
  EXPECT_EQ(source.MaxDistance(), std::numeric_limits<float>::max());
  EXPECT_EQ(source.MinDistance(), std::numeric_limits<float>::lowest());
}

TEST_F(AudioStreamManagerTest, StartUpMakesAnIdleTemplateAndTenFreeCopiesThatSurviveSceneLoads) {
  engine::Node* prototype = Streams().StreamTemplate();
  ASSERT_NE(prototype, nullptr);
  EXPECT_EQ(prototype->Name(), "AudioStream_Prefab");
  EXPECT_TRUE(prototype->ActiveSelf());
  EXPECT_TRUE(prototype->SurvivesSceneLoad());
  ASSERT_NE(prototype->GetComponent<AudioStream>(), nullptr);
  ExpectFlatSource(*prototype->GetComponent<engine::AudioSource>());

  Pool& pool = StreamPool();
  EXPECT_EQ(pool.GetNode().Name(), "Pool_AudioStreams");
  EXPECT_TRUE(pool.GetNode().SurvivesSceneLoad());
  EXPECT_EQ(pool.Prefab(), prototype);
  EXPECT_EQ(pool.InactiveCount(), 10u);
  EXPECT_EQ(pool.ActiveCount(), 0u);
  std::vector<engine::Node*> copies = pool.Items();
  ASSERT_EQ(copies.size(), 10u);
  // The suffix is the order of creation, so ten copies carry 0 to 9, and Items() lists them in
  // that order while all of them are free.
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copies[i]->Name(), "Pooled_AudioStream_Prefab_" + std::to_string(i));
    auto* stream = copies[i]->GetComponent<AudioStream>();
    ASSERT_NE(stream, nullptr);
    // Compares with the source on the copy's own node: a reference still pointing at the
    // template's source would fail here.
    EXPECT_EQ(stream->Source(), copies[i]->GetComponent<engine::AudioSource>()) << "its own source";
    EXPECT_TRUE(stream->IsSubscribed()) << "reset when it was made free";
    ExpectFlatSource(*stream->Source());
  }
  EXPECT_EQ(_log.Lines().size(), 0u);
}

// The first play takes copy 9 from the end of the free list. The eleventh finds the list empty, so
// the pool makes a copy that gets the next number, 10.
TEST_F(AudioStreamManagerTest, ElevenSoundsAtOnceTakeTheTenCopiesAndMakeAnEleventh) {
  std::vector<AudioStream*> streams;
  for (int i = 0; i < 11; ++i) streams.push_back(&test::Concrete(AudioStream::Play(_half)));
  EXPECT_EQ(StreamPool().ActiveCount(), 11u);
  EXPECT_EQ(streams.back()->GetNode().Name(), "Pooled_AudioStream_Prefab_10");
  EXPECT_EQ(streams.front()->GetNode().Name(), "Pooled_AudioStream_Prefab_9")
      << "the end of the free list first";
  for (AudioStream* stream : streams) EXPECT_TRUE(stream->Source()->IsPlaying());

  Step(30);
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
  // The extra copy is kept: the pool now holds eleven free copies instead of shrinking back to
  // ten.
  EXPECT_EQ(StreamPool().InactiveCount(), 11u);
}

TEST_F(AudioStreamManagerTest, TheCopyIsBackInThePoolAndBlankBeforeTheCallersCallbackRuns) {
  IAudioStream* stream = AudioStream::Play(_half, {.id = "hit"});
  AudioStream& concrete = test::Concrete(stream);
  // The expectations inside the callback would pass unnoticed if it never ran, so this flag proves
  // that it did. The reference to the stream stays valid in there because a returned copy is
  // deactivated, not destroyed.
  bool seen = false;
  AudioStreamExtensions::SetOnComplete(stream, [&] {
    seen = true;
    EXPECT_FALSE(concrete.GetNode().ActiveSelf());
    EXPECT_EQ(StreamPool().ActiveCount(), 0u);
    EXPECT_EQ(concrete.ID(), std::nullopt);
    EXPECT_EQ(concrete.Clip(), nullptr);
    EXPECT_EQ(concrete.Group(), nullptr);
  });
  Step(30);
  EXPECT_TRUE(seen);
}

TEST_F(AudioStreamManagerTest, ABuilderFromTheManagerReturnsItsStreamWhenThePlayedSoundCompletes) {
  AudioStream::Builder builder = Streams().GetStreamBuilder();
  AudioStream* stream = builder.Stream();
  ASSERT_NE(stream, nullptr);
  // The return is registered when the builder gets its stream, before a clip is set or Play is
  // called, so callbacks added later run after it.
  EXPECT_EQ(stream->CallbackCount(), 1u) << "the return to the pool comes first";
  builder.SetClip(_half).Play();
  Step(30);
  EXPECT_FALSE(stream->GetNode().ActiveSelf());
}

TEST_F(AudioStreamManagerTest, AStreamABuilderHoldsForFramesIsStillItsWhenPlayed) {
  AudioStream::Builder builder = AudioStream::GetBuilder();
  PoolHandle<AudioStream> prepared = builder.Stream();
  ASSERT_TRUE(prepared);
  // These frames pass with no clip set. A played stream without a clip would complete at its next
  // check, so an unplayed one has to be left out of that check.
  Step(3);
  ASSERT_EQ(builder.Stream(), prepared.Get()) << "not taken back while it waits to be played";
  EXPECT_TRUE(prepared.Get()->GetNode().ActiveSelf());
  AudioStream::Builder other = AudioStream::GetBuilder();
  EXPECT_NE(other.Stream(), prepared.Get()) << "never handed to a second holder";

  IAudioStream* played = builder.SetClip(_half).Play();
  EXPECT_EQ(played, prepared.Get());
  EXPECT_TRUE(prepared.Get()->Source()->IsPlaying());
  Step(31);
  EXPECT_FALSE(prepared) << "completed and back in the pool";
}

TEST_F(AudioStreamManagerTest, AHandleHeldAcrossItsStreamsReturnReadsEmptyWhenTheCopyIsReused) {
  PoolHandle<IAudioStream> first = AudioStream::Play(_half, {.id = "first"});
  ASSERT_TRUE(first);
  AudioStream& copy = test::Concrete(first.Get());
  // Stop returns the copy within the call, so the handle can be tested without stepping a frame.
  AudioStreamExtensions::Stop(first.Get());
  EXPECT_FALSE(first) << "empty once it went back";

  PoolHandle<IAudioStream> second = AudioStream::Play(_half, {.id = "second"});
  // The rest of the test depends on this: only if the copy really is the same one does an empty
  // first handle show that handles tell one use of a copy from the next.
  ASSERT_EQ(&test::Concrete(second.Get()), &copy) << "the same copy, handed out again";
  EXPECT_FALSE(first) << "the old handle does not reach the new sound";
  EXPECT_EQ(second.Get()->ID(), "second");
}

TEST_F(AudioStreamManagerTest, PooledStreamsPlayOnAcrossASceneChange) {
  IAudioStream* stream = AudioStream::Play(_half);
  // Destroys the nodes of the scene but not the pool's node, which survives scene loads. The sound
  // then runs its full 10 + 20 = 30 frames.
  _world->DestroySceneNodes();
  Step(10);
  EXPECT_TRUE(test::Concrete(stream).Source()->IsPlaying());
  Step(20);
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
}

TEST_F(AudioStreamManagerTest, ASecondStreamManagerRemovesItsNodeAndMakesNoPool) {
  engine::Node& second = _world->CreateNode("Second");
  // The node is gone after the step, so it is watched through a Ref; the plain reference must not
  // be used past that point.
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<AudioStreamManager>();
  Step();
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(AudioStreamManager::Instance(), &Streams());
  size_t pools = 0;
  for (engine::Node* root : _world->Roots()) pools += root->Name() == "Pool_AudioStreams" ? 1 : 0;
  EXPECT_EQ(pools, 1u);
}

TEST_F(AudioStreamManagerTest, ClickingAnAudioButtonAgainRestartsItsSoundOnTheSameCopy) {
  auto& button = _world->CreateNode("Button").AddComponent<AudioButton>();
  button.SetAudioClip(_half);
  button.OnPointerClick();
  AudioStream* first = dynamic_cast<AudioStream*>(button.ButtonStream());
  ASSERT_NE(first, nullptr);
  Step(10);
  ASSERT_GT(first->Source()->PlaybackPosition(), 0.0);

  // The second click stops the first sound, whose copy goes to the end of the free list and is
  // taken from there at once. That is why the pointer is equal while the position is back at zero.
  button.OnPointerClick();
  AudioStream* second = dynamic_cast<AudioStream*>(button.ButtonStream());
  EXPECT_EQ(second, first) << "the stopped sound's copy is the next one handed out";
  EXPECT_EQ(second->Source()->PlaybackPosition(), 0.0);
  EXPECT_TRUE(second->Source()->IsPlaying());
  EXPECT_EQ(StreamPool().ActiveCount(), 1u);

  // 29 frames plus one make the full 30 from the second click. Had the sound gone on from frame
  // 10, it would have ended after 20.
  Step(29);
  EXPECT_EQ(button.ButtonStream(), second);
  Step();
  EXPECT_EQ(button.ButtonStream(), nullptr);
}

TEST_F(AudioStreamManagerTest, AButtonWithoutAClipPlaysNothingAndLetsGoAtTheNextCheck) {
  auto& button = _world->CreateNode("Button").AddComponent<AudioButton>();
  button.OnPointerClick();
  // A stream is taken even without a clip. It completes at the check in the next frame, and only
  // then does the button drop it.
  EXPECT_NE(button.ButtonStream(), nullptr);
  Step();
  EXPECT_EQ(button.ButtonStream(), nullptr);
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
}

TEST_F(AudioStreamManagerTest, AButtonDestroyedWhileItsSoundPlaysIsNotTouchedWhenTheSoundEnds) {
  auto& button = _world->CreateNode("Button").AddComponent<AudioButton>();
  button.SetAudioClip(_half);
  button.OnPointerClick();
  // The playing copy is a child of the pool's node, so it is not destroyed along with the button.
  // Its completion must then get by without the button.
  _world->Destroy(button.GetNode());
  Step(30);
  EXPECT_EQ(StreamPool().ActiveCount(), 0u);
}

// The field holds the clip's name as text, and creating the node from the template turns that name
// into the clip.
TEST_F(AudioStreamManagerTest, TheButtonsClipIsSceneDataByName) {
  auto parsed = engine::Template::Parse(
      R"({"components": [{"type": "AudioButton", "fields": {"audioClip": "chime"}}]})", "button");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  engine::Node& node = engine::Instantiate(*_world, *parsed.value());
  auto clip = node.GetComponent<AudioButton>()->AudioClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "chime");
}

TEST_F(AudioStreamManagerTest,
       AClickOfTheUiButtonOnTheSameNodePlaysTheSoundWhileTheButtonIsEnabled) {
  engine::Node& node = _world->CreateNode("Button");
  auto& click = node.AddComponent<engine::Button>();
  auto& button = node.AddComponent<AudioButton>();
  button.SetAudioClip(_half);
  click.Click();
  EXPECT_NE(button.ButtonStream(), nullptr);
  // Lets the first sound end so that the button holds no stream. A stream found after the second
  // click could then only come from that click.
  Step(30);
  // Only the audio component is disabled. The UI button on the node still takes the click, so the
  // audio component itself has to ignore it.
  button.SetEnabled(false);
  click.Click();
  EXPECT_EQ(button.ButtonStream(), nullptr);
}

}  // namespace
}  // namespace Plinth
