#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_settings_layer.h"
#include "framework/audio/override_audio_settings_flag.h"
#include "framework/pools/pool_handle.h"
#include "framework/util/nullable_text.h"

namespace Plinth {

class AudioSettingsManager;

// One sound being played, as callers see it.
class IAudioStream : public IAudioSettingsContainer {
 public:
  [[nodiscard]] virtual const std::optional<std::string>& ID() const = 0;
  [[nodiscard]] virtual bool Loop() const = 0;
  // The clip loaded in the audio source, or nullptr.
  [[nodiscard]] virtual const std::shared_ptr<const engine::AudioClip>& Clip() const = 0;
  [[nodiscard]] virtual IAudioGroup* Group() const = 0;
  [[nodiscard]] virtual OverrideAudioSettingsFlag OverrideGroupFlags() const = 0;
};

using AudioCallback = std::function<void()>;

// What the static AudioStream::Play may set besides the clip; everything is optional.
struct AudioPlayOptions {
  engine::Ref<engine::AudioSource> source{};  // none: a pooled stream
  std::optional<float> volume{};
  IAudioGroup* group = nullptr;  // none: the Default group
  OptionalString id{};
  std::optional<bool> loop{};
  std::optional<bool> mute{};
  std::optional<bool> pause{};
  std::optional<OverrideAudioSettingsFlag> overrideGroupFlags{};
  AudioCallback onComplete{};
};

// Drives the audio source on its node: plays what its own layer, the master layer and its
// group's layer together allow (volumes multiply, mute and pause combine by or; the override
// flags leave out the group's part), re-applies that whenever one of the layers changes, and
// runs its completion callbacks once when its sound ends or is stopped. Usually taken from the
// stream manager's pool, which gets it back when its sound completes.
class AudioStream final : public engine::Component, public IAudioStream {
 public:
  using Callback = AudioCallback;
  class Builder;

  using PlayOptions = AudioPlayOptions;

  // A new stream component on the source's node, driving that source; neither reset nor
  // subscribed yet.
  static AudioStream& CreateFromSource(engine::AudioSource& source);
  // A builder over a new stream on this source.
  static Builder GetBuilder(engine::AudioSource& source);
  // A builder over a stream from the stream manager's pool (empty when there is no manager).
  static Builder GetBuilder();
  // Prepares a stream with the given options and plays the clip on it; nullptr when no stream
  // could be had.
  static IAudioStream* Play(std::shared_ptr<const engine::AudioClip> clip,
                            const PlayOptions& options = {});

  [[nodiscard]] const std::optional<std::string>& ID() const override { return _id; }
  void SetID(OptionalString id) { _id = std::move(id); }
  [[nodiscard]] bool Loop() const override;
  void SetLoop(bool loop);
  [[nodiscard]] const std::shared_ptr<const engine::AudioClip>& Clip() const override;
  void SetClip(std::shared_ptr<const engine::AudioClip> clip);
  [[nodiscard]] IAudioSettingsLayer& Settings() override { return _settings; }
  [[nodiscard]] AudioSettingsLayer& Layer() { return _settings; }
  [[nodiscard]] engine::AudioSource* Source() const { return _source.Get(); }
  [[nodiscard]] IAudioGroup* Group() const override { return _group; }
  [[nodiscard]] OverrideAudioSettingsFlag OverrideGroupFlags() const override {
    return _overrideGroupFlags;
  }
  // Stores the flags and applies the effective settings at once.
  void SetOverrideGroupFlags(OverrideAudioSettingsFlag flags);

  // Starts the source again from the beginning of its clip; nothing else changes.
  void Play();
  // Stops the source and runs the completion before returning.
  void Stop();
  // Appends a completion callback; it runs once, at the next completion.
  void SetOnComplete(Callback onComplete);

  // Leaves the current group (if any) and joins this one (nullptr: none).
  void SetGroup(IAudioGroup* group);
  // Back to the blank state: no group, identifier, callbacks, clip, loop or flags; own layer
  // at its defaults; subscribed to its own and the master layer.
  void Reset();
  void SubscribeSettings();
  void UnsubscribeSettings();
  // Computes and applies the effective volume, mute and pause.
  void InternalUpdate();

  // The effective values by the rule above (not what was last applied).
  [[nodiscard]] float EffectiveVolume() const;
  [[nodiscard]] bool EffectiveMute() const;
  [[nodiscard]] bool EffectivePause() const;
  // The pause state last applied to the source.
  [[nodiscard]] bool AppliedPause() const { return _pause; }
  [[nodiscard]] bool IsSubscribed() const { return _subscribed; }
  [[nodiscard]] size_t CallbackCount() const { return _onComplete.size(); }

  void Reflect(engine::Fields& f) override;
  // The completion check: a sound that no longer plays, and is not held by a pause, completes;
  // a stream a builder still prepares does not.
  void Update() override;
  // Deactivation (also on the way to the pool) leaves the stream blank.
  void OnDisable() override;
  void OnDestroy() override;
  // A stream never woken (its node was never active) gets no OnDestroy: let go here too.
  ~AudioStream() override;

 private:
  struct Subscriptions {
    engine::Subscription volume;
    engine::Subscription mute;
    engine::Subscription pause;
  };

  static Subscriptions Subscribe(IAudioSettingsLayer& layer, AudioStream& stream);
  static void Unsubscribe(IAudioSettingsLayer& layer, Subscriptions& subscriptions);
  void OnVolumeChanged();
  void OnMute();
  void OnPause();
  void InvokeComplete();

  bool _pause = false;
  // Held by a builder and not played yet: such a stream has nothing to complete.
  bool _prepared = false;
  std::optional<std::string> _id;
  engine::Ref<engine::AudioSource> _source;
  AudioSettingsLayer _settings{this};
  AudioGroup* _group = nullptr;
  std::shared_ptr<AudioGroup> _groupHold;  // keeps a shared group alive while this is a member
  OverrideAudioSettingsFlag _overrideGroupFlags = OverrideAudioSettingsFlag::None;
  std::vector<Callback> _onComplete;

  // What this stream listens to: its own layer, the master layer (of the manager it
  // subscribed to) and its group's layer, each at most once.
  bool _subscribed = false;
  engine::Ref<AudioSettingsManager> _master;
  Subscriptions _ownSubscriptions;
  Subscriptions _masterSubscriptions;
  Subscriptions _groupSubscriptions;
};

// Prepares one stream step by step and plays it. A builder dropped or disposed before Play
// gives a pooled stream back to its pool.
class AudioStream::Builder {
 public:
  Builder() = default;
  // Over an existing stream, which is reset (it must be an AudioStream).
  explicit Builder(IAudioStream* stream);
  // Over a new stream on this source, not reset.
  explicit Builder(engine::AudioSource& source);
  Builder(Builder&& other) noexcept : _stream(std::exchange(other._stream, {})) {}
  Builder& operator=(Builder&& other) noexcept;
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() { Dispose(); }

  Builder& SetClip(std::shared_ptr<const engine::AudioClip> clip);
  Builder& SetGroup(IAudioGroup* group);
  Builder& SetID(OptionalString id);
  Builder& SetLoop(bool loop);
  Builder& SetVolume(float volume);
  Builder& SetMute(bool mute);
  Builder& SetPause(bool pause);
  Builder& SetOverrideGroupFlags(OverrideAudioSettingsFlag overrideSettingsFlag);
  Builder& SetOnComplete(Callback onComplete);

  // Joins Default when in no group, subscribes, plays and applies the effective settings in
  // one go; the builder then holds nothing. nullptr when it held nothing.
  IAudioStream* Play();
  // Gives a pooled stream back to its pool; the builder then holds nothing.
  void Dispose();

  // The stream being prepared, or nullptr.
  [[nodiscard]] AudioStream* Stream() const { return _stream.Get(); }

 private:
  PoolHandle<AudioStream> _stream;  // empty also once a pooled stream went back
};

// Operations on a stream that may be absent: each then logs "Stream not found." and does
// nothing else.
class AudioStreamExtensions {
 public:
  static IAudioStream* SetID(IAudioStream* stream, OptionalString id);
  static IAudioStream* SetOnComplete(IAudioStream* stream, AudioStream::Callback onComplete);
  static IAudioStream* SetOverrideGroupFlags(IAudioStream* stream,
                                             OverrideAudioSettingsFlag overrideSettingsFlag);
  static void Stop(IAudioStream* stream);
};

}  // namespace Plinth
