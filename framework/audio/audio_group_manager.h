#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "framework/audio/audio_group.h"
#include "framework/single_instance.h"
#include "framework/util/nullable_text.h"

namespace Plinth {

class TimeManager;

// Finds groups by name and streams across all groups. Unlike a group, the manager answers a
// multiple lookup with an absent key with an empty list.
class IAudioGroupManager {
 public:
  using Streams = IAudioGroup::Streams;

  virtual ~IAudioGroupManager() = default;
  [[nodiscard]] virtual IAudioGroup* DefaultGroup() const = 0;
  [[nodiscard]] virtual IAudioGroup* MusicGroup() const = 0;
  // The group of this identifier, made on first use; nullptr for no identifier.
  virtual IAudioGroup* GetGroup(OptionalStringView id) = 0;
  // The first answer of the groups asked in creation order.
  [[nodiscard]] virtual IAudioStream* GetStream(OptionalStringView id) const = 0;
  [[nodiscard]] virtual IAudioStream* GetStreamByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const = 0;
  [[nodiscard]] virtual IAudioStream* GetStreamByClip(OptionalStringView clipName) const = 0;
  // The groups' answers joined in group creation order.
  [[nodiscard]] virtual Streams GetStreams(OptionalStringView id) const = 0;
  [[nodiscard]] virtual Streams GetStreamsByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const = 0;
  [[nodiscard]] virtual Streams GetStreamsByClip(OptionalStringView clipName) const = 0;
};

// The audio group service: owns every group, starts with "Music" and "Default", and pauses
// "Default" while the game is paused (music plays on). It keeps its node alive across scene
// loads.
class AudioGroupManager final : public engine::Component,
                                public IAudioGroupManager,
                                public SingleInstance<AudioGroupManager, IAudioGroupManager> {
 public:
  struct Constants {
    static constexpr std::string_view MusicGroupID = "Music";
    static constexpr std::string_view DefaultGroupID = "Default";
  };

  [[nodiscard]] IAudioGroup* DefaultGroup() const override { return _defaultGroup; }
  [[nodiscard]] IAudioGroup* MusicGroup() const override { return _musicGroup; }
  IAudioGroup* GetGroup(OptionalStringView id) override;
  [[nodiscard]] IAudioStream* GetStream(OptionalStringView id) const override;
  [[nodiscard]] IAudioStream* GetStreamByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const override;
  [[nodiscard]] IAudioStream* GetStreamByClip(OptionalStringView clipName) const override;
  [[nodiscard]] Streams GetStreams(OptionalStringView id) const override;
  [[nodiscard]] Streams GetStreamsByClip(
      const std::shared_ptr<const engine::AudioClip>& clip) const override;
  [[nodiscard]] Streams GetStreamsByClip(OptionalStringView clipName) const override;

  // Every group in order of creation.
  [[nodiscard]] std::vector<AudioGroup*> Groups() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void Init();
  void OnPause(bool pause);

  std::vector<std::shared_ptr<AudioGroup>> _groups;
  IAudioGroup* _musicGroup = nullptr;
  IAudioGroup* _defaultGroup = nullptr;
  engine::Ref<TimeManager> _timeManager;  // whose pause event this manager follows
  engine::Subscription _pauseSubscription;
};

}  // namespace Plinth
