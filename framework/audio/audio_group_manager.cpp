/*
 * Owns the audio groups, creates them on demand and searches across them for streams. Awake claims
 * the single instance and runs Init, which sets up the music and default groups and then
 * subscribes to the time manager's pause event. From then on a game pause is passed to the default
 * group alone. OnDestroy ends that subscription.
 */
#include "framework/audio/audio_group_manager.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/audio/audio_container_extensions.h"
#include "framework/time_manager.h"

ENGINE_REGISTER_COMPONENT(Plinth::AudioGroupManager)

namespace Plinth {
void AudioGroupManager::Awake() {
  // An instance that fails the claim stops here, with no groups made and no subscription.
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  Init();
}

void AudioGroupManager::Init() {
  _musicGroup = GetGroup(Constants::MusicGroupID);
  _defaultGroup = GetGroup(Constants::DefaultGroupID);
  // The time manager has to exist by now, as nothing here looks for it again. The two groups are
  // made first, so they are usable even when it is missing.
  auto* time = dynamic_cast<TimeManager*>(TimeManager::Instance());
  if (!time) {
    engine::Log::Error(
        "AudioGroupManager: there is no time manager; pausing the game will not pause the Default "
        "group");
    return;
  }
  _timeManager = time;
  // The callback captures a bare this, so OnDestroy must remove it before the object goes away.
  _pauseSubscription = time->OnPauseEvent().Add([this](bool pause) { OnPause(pause); });
}

void AudioGroupManager::OnDestroy() {
  // The handle is empty if Init never subscribed, and then there is nothing to remove.
  if (TimeManager* time = _timeManager.Get()) time->OnPauseEvent().Remove(_pauseSubscription);
  _pauseSubscription = {};
}

void AudioGroupManager::OnPause(bool pause) {
  AudioContainerExtensions::SetPause(_defaultGroup, pause);
}

// Finds or creates, so asking for an unknown identifier adds a group. The comparison is
// case-sensitive. Returned pointers stay valid as _groups grows, because the vector moves the
// shared pointers and not the groups.
IAudioGroup* AudioGroupManager::GetGroup(OptionalStringView id) {
  if (!id) return nullptr;
  for (const std::shared_ptr<AudioGroup>& group : _groups) {
    if (group->ID() && *group->ID() == *id) return group.get();
  }
  _groups.push_back(std::make_shared<AudioGroup>(std::string(*id), this));
  return _groups.back().get();
}

std::vector<AudioGroup*> AudioGroupManager::Groups() const {
  std::vector<AudioGroup*> groups;
  groups.reserve(_groups.size());
  for (const std::shared_ptr<AudioGroup>& group : _groups) groups.push_back(group.get());
  return groups;
}

// Groups are asked in creation order, so when two hold a match the older group wins, whichever
// stream joined first.
IAudioStream* AudioGroupManager::GetStream(OptionalStringView id) const {
  if (!id) return nullptr;
  for (const auto& group : _groups) {
    if (IAudioStream* found = group->GetStream(id)) return found;
  }
  return nullptr;
}

IAudioStream* AudioGroupManager::GetStreamByClip(
    const std::shared_ptr<const engine::AudioClip>& clip) const {
  if (!clip) return nullptr;
  for (const auto& group : _groups) {
    if (IAudioStream* found = group->GetStreamByClip(clip)) return found;
  }
  return nullptr;
}

IAudioStream* AudioGroupManager::GetStreamByClip(OptionalStringView clipName) const {
  if (!clipName) return nullptr;
  for (const auto& group : _groups) {
    if (IAudioStream* found = group->GetStreamByClip(clipName)) return found;
  }
  return nullptr;
}

namespace {

// Results run group by group, not by overall joining order: members s1, s3 in the first group and
// s2 in the second give s1, s3, s2. A std::nullopt answer adds nothing.
template <class Groups, class Ask>
IAudioGroupManager::Streams Join(const Groups& groups, Ask ask) {
  IAudioGroupManager::Streams joined;
  for (const auto& group : groups) {
    if (std::optional<IAudioGroup::Streams> found = ask(*group))
      joined.insert(joined.end(), found->begin(), found->end());
  }
  return joined;
}

}  // namespace

IAudioGroupManager::Streams AudioGroupManager::GetStreams(OptionalStringView id) const {
  // An absent key gives an empty list here, where a single group answers std::nullopt.
  if (!id) return {};
  return Join(_groups, [&](const AudioGroup& g) { return g.GetStreams(id); });
}

IAudioGroupManager::Streams AudioGroupManager::GetStreamsByClip(
    const std::shared_ptr<const engine::AudioClip>& clip) const {
  if (!clip) return {};
  return Join(_groups, [&](const AudioGroup& g) { return g.GetStreamsByClip(clip); });
}

IAudioGroupManager::Streams AudioGroupManager::GetStreamsByClip(OptionalStringView clipName) const {
  if (!clipName) return {};
  return Join(_groups, [&](const AudioGroup& g) { return g.GetStreamsByClip(clipName); });
}

}  // namespace Plinth
