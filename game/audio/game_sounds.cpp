/*
 * Starts clips on the shared stream pool, in two ways: PlaySound for short effects and GameMusic
 * for one looping stream. Both give up quietly when the pool is absent, and both look for a stream
 * already playing before they start another. Effects are matched by clip and age, the music by its
 * stream id.
 */
#include "game/audio/game_sounds.h"

#include <fmt/format.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "framework/audio/audio_group_manager.h"
#include "framework/audio/audio_stream.h"
#include "framework/audio/audio_stream_manager.h"

ENGINE_REGISTER_COMPONENT(game::GameMusic)

namespace game {
namespace {

std::shared_ptr<const engine::AudioClip> FindClip(std::string_view name) {
  auto clip = engine::AudioClips::Find(name);
  if (!clip) engine::Log::Error(fmt::format("No sound \"{}\" to play", name));
  return clip;
}

// A stream of the group started in this very frame still stands at the start of its clip.
bool StartedThisFrame(const Plinth::IAudioGroup& group, std::string_view clip) {
  // The group may have no streams of this clip; the empty list then makes the answer false.
  for (Plinth::IAudioStream* stream :
       group.GetStreamsByClip(clip).value_or(Plinth::IAudioGroup::Streams{})) {
    auto* concrete = dynamic_cast<Plinth::AudioStream*>(stream);
    const engine::AudioSource* source = concrete ? concrete->Source() : nullptr;
    // The position alone is not enough: a source that is not playing can stand at 0 as well.
    if (source && source->IsPlaying() && source->PlaybackPosition() == 0.0) return true;
  }
  return false;
}

}  // namespace

void PlaySound(std::string_view clip) {
  if (!Plinth::AudioStreamManager::Instance()) return;
  Plinth::IAudioGroupManager* groups = Plinth::AudioGroupManager::Instance();
  Plinth::IAudioGroup* group = groups ? groups->DefaultGroup() : nullptr;
  // Without a group there is nothing to search, so the clip is played even if it repeats within
  // the frame.
  if (group && StartedThisFrame(*group, clip)) return;
  auto found = FindClip(clip);
  if (!found) return;
  Plinth::AudioStream::Play(std::move(found), {.group = group});
}

void GameMusic::Reflect(engine::Fields& f) {
  f("clip", clip);
  f("volume", volume);
}

void GameMusic::Start() {
  if (!Plinth::AudioStreamManager::Instance()) return;
  Plinth::IAudioGroupManager* groups = Plinth::AudioGroupManager::Instance();
  Plinth::IAudioGroup* music = groups ? groups->MusicGroup() : nullptr;
  if (!music) {
    // Logged, unlike a missing pool: here the audio services run but the group is not there.
    engine::Log::Error("GameMusic: there is no Music group; the music does not play");
    return;
  }
  if (music->GetStream(kStreamID)) return;
  auto found = FindClip(clip);
  if (!found) return;
  Plinth::AudioStream::Play(
      std::move(found),
      {.volume = volume, .group = music, .id = std::string(kStreamID), .loop = true});
}

}  // namespace game
