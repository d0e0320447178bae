// Audio groups: the standard groups, groups by name, lookups in a group and across groups, and
// the game pause of the Default group.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "framework/time_manager.h"

namespace Plinth {
namespace {

using StreamList = IAudioGroup::Streams;

// Looks up groups and streams through the group manager and through single groups, and follows the
// game pause into the sources that play. Most tests fill groups with Loop, whose streams do not
// end by themselves, and then compare lookups by id, clip or clip name. Results depend on order:
// groups answer in the order they were made, and members in the order they joined. A looked-up
// group that does not exist yet is created, so asking for a name changes the manager's list.
class AudioGroupTest : public test::AudioTest {
 protected:
  // A looping sound that stays in its group until stopped.
  IAudioStream* Loop(IAudioGroup* group, std::optional<std::string> id = std::nullopt,
                     std::shared_ptr<const engine::AudioClip> clip = test::Clip("hum", 2.0)) {
    // Clip and id are moved into the call; a caller that needs the clip later, as the bell test
    // does, keeps its own shared pointer.
    return AudioStream::Play(std::move(clip), {.group = group, .id = std::move(id), .loop = true});
  }
};

TEST_F(AudioGroupTest, StartUpMakesMusicThenDefault) {
  // Holds optional ids because a group may have none.
  std::vector<std::optional<std::string>> ids;
  for (AudioGroup* group : Groups().Groups()) ids.push_back(group->ID());
  EXPECT_EQ(ids, (std::vector<std::optional<std::string>>{"Music", "Default"}));
  EXPECT_EQ(Groups().GetGroup("Music"), Groups().MusicGroup());
  EXPECT_EQ(Groups().GetGroup(AudioGroupManager::Constants::DefaultGroupID),
            Groups().DefaultGroup());
  EXPECT_EQ(AudioGroupManager::Constants::MusicGroupID, "Music");
}

TEST_F(AudioGroupTest, ANewNameMakesOneGroupAndNoNameMakesNone) {
  IAudioGroup* sfx = Groups().GetGroup("Sfx");
  ASSERT_NE(sfx, nullptr);
  EXPECT_EQ(Groups().GetGroup("Sfx"), sfx);
  // "music" makes a new group of its own, next to the standard "Music".
  EXPECT_NE(Groups().GetGroup("music"), Groups().MusicGroup())
      << "names are compared case-sensitively";
  EXPECT_EQ(Groups().GetGroup(std::nullopt), nullptr);
  std::vector<AudioGroup*> groups = Groups().Groups();
  // Music, Default, Sfx and music. The repeated "Sfx" and the lookup without a name added nothing.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[2], sfx);
}

TEST_F(AudioGroupTest, AnAbsentKeyFindsNothingAGroupSaysNoneAndTheManagerAnEmptyList) {
  // Gives the group a member, so the empty answers below come from the absent key and not from an
  // empty group.
  Loop(Groups().DefaultGroup(), "a");
  const std::shared_ptr<const engine::AudioClip> noClip;
  EXPECT_EQ(Default().GetStream(std::nullopt), nullptr);
  EXPECT_EQ(Default().GetStreamByClip(noClip), nullptr);
  EXPECT_EQ(Default().GetStreamByClip(std::optional<std::string_view>()), nullptr);
  // A group tells "no key given" (nullopt) from "nothing matches" (an empty list). The manager
  // gives an empty list in both cases, so callers can loop over its answer without a check.
  EXPECT_EQ(Default().GetStreams(std::nullopt), std::nullopt);
  EXPECT_EQ(Default().GetStreamsByClip(noClip), std::nullopt);
  EXPECT_EQ(Default().GetStreamsByClip(std::optional<std::string_view>()), std::nullopt);

  EXPECT_EQ(Groups().GetStream(std::nullopt), nullptr);
  EXPECT_EQ(Groups().GetStreamByClip(noClip), nullptr);
  EXPECT_EQ(Groups().GetStreams(std::nullopt), StreamList{});
  EXPECT_EQ(Groups().GetStreamsByClip(noClip), StreamList{});
  EXPECT_EQ(Groups().GetStreamsByClip(std::optional<std::string_view>()), StreamList{});

  EXPECT_EQ(Default().GetStreams("missing"), StreamList{})
      << "a present key that matches nothing: an empty list";
}

TEST_F(AudioGroupTest, ANullNameIsNoName) {
  Loop(Groups().DefaultGroup(), "a");
  // A null pointer passed as a name must count as absent and neither create a group nor be read as
  // a string.
  EXPECT_EQ(Groups().GetGroup(nullptr), nullptr);
  EXPECT_EQ(Groups().GetStream(nullptr), nullptr);
  EXPECT_EQ(Groups().GetStreams(nullptr), StreamList{});
  EXPECT_EQ(Default().GetStream(nullptr), nullptr);
  EXPECT_EQ(Default().GetStreams(nullptr), std::nullopt);

  IAudioStream* stream = AudioStream::Play(test::Clip("b", 1.0), {.id = nullptr});
  EXPECT_EQ(stream->ID(), std::nullopt);
  // Gives the stream an id first, so that the null below has something to clear.
  AudioStreamExtensions::SetID(stream, "named");
  AudioStreamExtensions::SetID(stream, nullptr);
  EXPECT_EQ(stream->ID(), std::nullopt);
  // Built directly instead of through the manager, so it never shows up in the manager's list.
  AudioGroup group("Sfx");
  group.SetID(nullptr);
  EXPECT_EQ(group.ID(), std::nullopt);
}

TEST_F(AudioGroupTest, TheFirstMemberToJoinAnswersASingleLookupAndAllAnswerInJoiningOrder) {
  IAudioStream* first = Loop(Groups().DefaultGroup(), "twin");
  // Stands between the twins, so the list lookup has to skip a member and still keep the joining
  // order.
  Loop(Groups().DefaultGroup(), "other");
  IAudioStream* second = Loop(Groups().DefaultGroup(), "twin");
  EXPECT_EQ(Default().GetStream("twin"), first);
  EXPECT_EQ(Default().GetStreams("twin"), (StreamList{first, second}));
  // Ids are compared case-sensitively, like group names.
  EXPECT_EQ(Default().GetStream("Twin"), nullptr);
}

TEST_F(AudioGroupTest, StreamsAreFoundByTheirClipAndByItsNameButAStreamWithoutAClipNeverIs) {
  auto bell = test::Clip("bell", 2.0);
  IAudioStream* ringing = Loop(Groups().DefaultGroup(), std::nullopt, bell);
  // A stream without a clip is still a real member of the group, started paused.
  IAudioStream* silent =
      AudioStream::Play(nullptr, {.group = Groups().DefaultGroup(), .pause = true});
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(Default().GetStreamByClip(bell), ringing);
  EXPECT_EQ(Default().GetStreamByClip("bell"), ringing);
  EXPECT_EQ(Default().GetStreamsByClip("bell"), StreamList{ringing});
  // An empty name could be confused with "no clip"; the silent stream must not be found by it.
  EXPECT_EQ(Default().GetStreamsByClip(""), StreamList{}) << "the clip-less stream matches no name";
  EXPECT_EQ(Groups().GetStreamByClip("bell"), ringing);
}

TEST_F(AudioGroupTest, TheManagerAsksTheOlderGroupFirst) {
  // Joins before the music stream does, yet the music stream is the one found, because the Music
  // group is older than Default. Age of the group counts before age of the stream.
  IAudioStream* effect = Loop(Groups().DefaultGroup(), "theme");
  IAudioStream* music = Loop(Groups().MusicGroup(), "theme");
  IAudioStream* extra = Loop(Groups().GetGroup("Extra"), "theme");
  EXPECT_EQ(Groups().GetStream("theme"), music);
  EXPECT_EQ(Groups().GetStreams("theme"), (StreamList{music, effect, extra}));
}

TEST_F(AudioGroupTest, AStreamLeavesItsGroupWhenItCompletes) {
  IAudioStream* stream = AudioStream::Play(test::Clip("tick", 0.1), {.id = "tick"});
  // No group was named in the call, so the stream went to Default.
  EXPECT_EQ(Default().Members(), StreamList{stream});
  Step(10);
  EXPECT_TRUE(Default().Members().empty());
  // The manager finds streams through the groups' members, so leaving the group also ends the
  // lookup by id.
  EXPECT_EQ(Groups().GetStream("tick"), nullptr);
}

TEST_F(AudioGroupTest, PausingTheGamePausesDefaultMembersButNotThoseOverridingItNorTheMusic) {
  // Keeps the engine source rather than the stream, so the checks see what is really playing and
  // not only the settings.
  engine::AudioSource* effect = test::Concrete(Loop(Groups().DefaultGroup())).Source();
  engine::AudioSource* steady =
      test::Concrete(
          AudioStream::Play(test::Clip("hum", 2.0),
                            {.loop = true, .overrideGroupFlags = OverrideAudioSettingsFlag::Pause}))
          .Source();
  engine::AudioSource* music = test::Concrete(Loop(Groups().MusicGroup())).Source();

  TimeManager::Instance()->SetIsPaused(true);
  // The pause arrives as a setting of the Default group, and its members follow from there. That
  // is why the override flag works and why the Music group, whose own setting stays off, is not
  // affected.
  EXPECT_TRUE(Default().Settings().Pause());
  EXPECT_TRUE(effect->IsPaused());
  EXPECT_TRUE(steady->IsPlaying());
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(Music().Settings().Pause());

  // Lifting the pause must resume the effect by itself, without a new call to play.
  TimeManager::Instance()->SetIsPaused(false);
  EXPECT_TRUE(effect->IsPlaying());
  EXPECT_TRUE(music->IsPlaying());
}

}  // namespace
}  // namespace Plinth
