#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "framework/audio/audio_settings_layer.h"
#include "framework/util/nullable_text.h"

namespace Plinth {

class IAudioStream;

// A category of sound under one settings layer. Lookups with an absent key find nothing:
// single lookups answer nullptr, multiple lookups std::nullopt (not an empty list).
class IAudioGroup : public IAudioSettingsContainer {
 public:
  using Streams = std::vector<IAudioStream*>;

  [[nodiscard]] virtual const std::optional<std::string>& ID() const = 0;
  // The first member, in joining order, with this identifier (compared case-sensitively).
  [[nodiscard]] virtual IAudioStream* GetStream(OptionalStringView id) const = 0;
  // The first member playing this very clip.
  [[nodiscard]] virtual IAudioStream* GetStreamByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const = 0;
  // The first member whose clip has this name.
  [[nodiscard]] virtual IAudioStream* GetStreamByClip(OptionalStringView clipName) const = 0;
  [[nodiscard]] virtual std::optional<Streams> GetStreams(OptionalStringView id) const = 0;
  [[nodiscard]] virtual std::optional<Streams> GetStreamsByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const = 0;
  [[nodiscard]] virtual std::optional<Streams> GetStreamsByClip(
      OptionalStringView clipName) const = 0;
};

// The groups are owned by the group manager and shared with their member streams, so a stream
// can always leave the group it is in. Membership is kept by the streams themselves.
class AudioGroup final : public IAudioGroup, public std::enable_shared_from_this<AudioGroup> {
 public:
  // owner: the component whose world runs the group's volume tweens (the group manager).
  explicit AudioGroup(OptionalString id = std::nullopt, const engine::Component* owner = nullptr)
      : _id(std::move(id)), _settings(owner) {}
  AudioGroup(const AudioGroup&) = delete;
  AudioGroup& operator=(const AudioGroup&) = delete;

  [[nodiscard]] const std::optional<std::string>& ID() const override { return _id; }
  void SetID(OptionalString id) { _id = std::move(id); }
  [[nodiscard]] IAudioSettingsLayer& Settings() override { return _settings; }
  [[nodiscard]] AudioSettingsLayer& Layer() { return _settings; }

  // Appends a member (duplicates are not checked).
  void Add(IAudioStream* stream) { _streams.push_back(stream); }
  // Removes the first occurrence; false when the stream is not a member.
  bool Remove(IAudioStream* stream);
  // The members in joining order.
  [[nodiscard]] const Streams& Members() const { return _streams; }

  [[nodiscard]] IAudioStream* GetStream(OptionalStringView id) const override;
  [[nodiscard]] IAudioStream* GetStreamByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const override;
  [[nodiscard]] IAudioStream* GetStreamByClip(OptionalStringView clipName) const override;
  [[nodiscard]] std::optional<Streams> GetStreams(OptionalStringView id) const override;
  [[nodiscard]] std::optional<Streams> GetStreamsByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const override;
  [[nodiscard]] std::optional<Streams> GetStreamsByClip(OptionalStringView clipName) const override;

 private:
  std::optional<std::string> _id;
  Streams _streams;
  AudioSettingsLayer _settings;
};

}  // namespace Plinth
