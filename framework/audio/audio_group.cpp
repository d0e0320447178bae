/*
 * Keeps a group's member list and answers lookups by identifier, clip or clip name. The public
 * lookups reject an absent key, then pass one of the Has predicates to First or All, which scan
 * the members in joining order. The list holds raw pointers, so a stream has to be removed before
 * it is destroyed.
 */
#include "framework/audio/audio_group.h"

#include <algorithm>

#include "framework/audio/audio_stream.h"

namespace Plinth {
namespace {

// A stream without an identifier matches no key, not even an empty one.
bool HasId(const IAudioStream& stream, std::string_view id) {
  return stream.ID() && *stream.ID() == id;
}

// Compares identity, so two clips with the same name stay distinct. Callers reject a null clip
// first; it would otherwise match the streams that have no clip.
bool HasClip(const IAudioStream& stream, const engine::AudioClip* clip) {
  return stream.Clip().get() == clip;
}

bool HasClipNamed(const IAudioStream& stream, std::string_view clipName) {
  const std::shared_ptr<const engine::AudioClip>& clip = stream.Clip();
  return clip && clip->Name() == clipName;
}

template <class Match>
IAudioStream* First(const IAudioGroup::Streams& streams, Match match) {
  for (IAudioStream* stream : streams) {
    if (match(*stream)) return stream;
  }
  return nullptr;
}

// Returns a new list in joining order, so members may leave the group while a caller iterates the
// result.
template <class Match>
IAudioGroup::Streams All(const IAudioGroup::Streams& streams, Match match) {
  IAudioGroup::Streams found;
  for (IAudioStream* stream : streams) {
    if (match(*stream)) found.push_back(stream);
  }
  return found;
}

}  // namespace

// Keeps the order of the rest: removing a from a, b, a leaves b, a.
bool AudioGroup::Remove(IAudioStream* stream) {
  auto found = std::find(_streams.begin(), _streams.end(), stream);
  if (found == _streams.end()) return false;
  _streams.erase(found);
  return true;
}

IAudioStream* AudioGroup::GetStream(OptionalStringView id) const {
  if (!id) return nullptr;
  return First(_streams, [&](const IAudioStream& s) { return HasId(s, *id); });
}

IAudioStream* AudioGroup::GetStreamByClip(
    const std::shared_ptr<const engine::AudioClip>& clip) const {
  if (!clip) return nullptr;
  return First(_streams, [&](const IAudioStream& s) { return HasClip(s, clip.get()); });
}

IAudioStream* AudioGroup::GetStreamByClip(OptionalStringView clipName) const {
  if (!clipName) return nullptr;
  return First(_streams, [&](const IAudioStream& s) { return HasClipNamed(s, *clipName); });
}

std::optional<IAudioGroup::Streams> AudioGroup::GetStreams(OptionalStringView id) const {
  if (!id) return std::nullopt;
  // With a key present but no match this is an empty list, not std::nullopt.
  return All(_streams, [&](const IAudioStream& s) { return HasId(s, *id); });
}

std::optional<IAudioGroup::Streams> AudioGroup::GetStreamsByClip(
    const std::shared_ptr<const engine::AudioClip>& clip) const {
  if (!clip) return std::nullopt;
  return All(_streams, [&](const IAudioStream& s) { return HasClip(s, clip.get()); });
}

std::optional<IAudioGroup::Streams> AudioGroup::GetStreamsByClip(
    OptionalStringView clipName) const {
  if (!clipName) return std::nullopt;
  return All(_streams, [&](const IAudioStream& s) { return HasClipNamed(s, *clipName); });
}

}  // namespace Plinth
