/*
 * Combines the settings of a stream, the master and the stream's group into the volume, mute and
 * pause of one engine source, and reports when the sound has ended. A builder takes a stream,
 * marks it as prepared, fills it in and starts it; after that Update watches the source and
 * InvokeComplete runs the callbacks. Layer changes arrive through the handlers that Subscribe
 * adds, which recompute from all layers and ignore the announced value. Those handlers hold a
 * reference to the stream, so they must be removed before it dies; OnDestroy and the destructor
 * see to that.
 */
#include "framework/audio/audio_stream.h"

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "framework/audio/audio_group_manager.h"
#include "framework/audio/audio_settings_manager.h"
#include "framework/audio/audio_stream_manager.h"
#include "framework/pools/poolable_element.h"

ENGINE_REGISTER_COMPONENT(Plinth::AudioStream)

namespace Plinth {
namespace {

IAudioSettingsLayer* MasterLayer() {
  IAudioSettingsManager* master = AudioSettingsManager::Instance();
  return master ? &master->Settings() : nullptr;
}

// Clip returns a reference, so a stream without a source needs an empty pointer that outlives the
// call; a temporary would dangle.
const std::shared_ptr<const engine::AudioClip>& NoClip() {
  static const std::shared_ptr<const engine::AudioClip> none;
  return none;
}

}  // namespace

// ---------------------------------------------------------------- making streams

AudioStream& AudioStream::CreateFromSource(engine::AudioSource& source) {
  AudioStream& stream = source.GetNode().AddComponent<AudioStream>();
  stream._source = source;
  return stream;
}

AudioStream::Builder AudioStream::GetBuilder(engine::AudioSource& source) {
  // The pointer selects the constructor that resets the stream, so the source's clip and loop are
  // cleared here, which Builder(source) does not do.
  return Builder(&CreateFromSource(source));
}

AudioStream::Builder AudioStream::GetBuilder() {
  IAudioStreamManager* manager = AudioStreamManager::Instance();
  if (!manager) {
    engine::Log::Error("AudioStream: there is no stream manager to take a stream from");
    return {};
  }
  return manager->GetStreamBuilder();
}

IAudioStream* AudioStream::Play(std::shared_ptr<const engine::AudioClip> clip,
                                const PlayOptions& options) {
  engine::AudioSource* source = options.source.Get();
  // With no source given and no stream manager the builder is empty: the setters below then do
  // nothing and Play answers nullptr.
  Builder builder = source ? GetBuilder(*source) : GetBuilder();
  builder.SetClip(std::move(clip));
  if (options.group) builder.SetGroup(options.group);
  if (options.id) builder.SetID(options.id);
  // These tests ask whether an option was given, not what it holds: a volume of 0 or a loop of
  // false is applied, while an absent option leaves the stream's state as it is.
  if (options.loop) builder.SetLoop(*options.loop);
  if (options.volume) builder.SetVolume(*options.volume);
  if (options.mute) builder.SetMute(*options.mute);
  if (options.pause) builder.SetPause(*options.pause);
  if (options.overrideGroupFlags) builder.SetOverrideGroupFlags(*options.overrideGroupFlags);
  if (options.onComplete) builder.SetOnComplete(options.onComplete);
  return builder.Play();
}

void AudioStream::Reflect(engine::Fields& f) {
  f("source", _source);
}

// ---------------------------------------------------------------- properties

bool AudioStream::Loop() const {
  engine::AudioSource* source = Source();
  return source && source->Loop();
}

void AudioStream::SetLoop(bool loop) {
  if (engine::AudioSource* source = Source()) source->SetLoop(loop);
}

const std::shared_ptr<const engine::AudioClip>& AudioStream::Clip() const {
  engine::AudioSource* source = Source();
  return source ? source->Clip() : NoClip();
}

void AudioStream::SetClip(std::shared_ptr<const engine::AudioClip> clip) {
  if (engine::AudioSource* source = Source()) source->SetClip(std::move(clip));
}

void AudioStream::SetOverrideGroupFlags(OverrideAudioSettingsFlag flags) {
  _overrideGroupFlags = flags;
  // Changing the flags raises no layer event, so the source has to be brought up to date here.
  InternalUpdate();
}

// ---------------------------------------------------------------- effective settings

float AudioStream::EffectiveVolume() const {
  // Own 0.5, master 0.8 and group 0.5 give 0.5 * 0.8 * 0.5 = 0.2; with the Volume flag set the
  // group drops out and the result is 0.4. A missing master or group counts as 1.
  float volume = _settings.Volume();
  if (const IAudioSettingsLayer* master = MasterLayer()) volume *= master->Volume();
  if (_group && !HasFlag(_overrideGroupFlags, OverrideAudioSettingsFlag::Volume))
    volume *= _group->Layer().Volume();
  return volume;
}

// A layer can add a mute but cannot lift another's. The Mute flag removes only the group's say, so
// a muted master still silences the stream.
bool AudioStream::EffectiveMute() const {
  bool mute = _settings.Mute();
  if (const IAudioSettingsLayer* master = MasterLayer()) mute = mute || master->Mute();
  if (_group && !HasFlag(_overrideGroupFlags, OverrideAudioSettingsFlag::Mute))
    mute = mute || _group->Layer().Mute();
  return mute;
}

bool AudioStream::EffectivePause() const {
  bool pause = _settings.Pause();
  if (const IAudioSettingsLayer* master = MasterLayer()) pause = pause || master->Pause();
  if (_group && !HasFlag(_overrideGroupFlags, OverrideAudioSettingsFlag::Pause))
    pause = pause || _group->Layer().Pause();
  return pause;
}

void AudioStream::InternalUpdate() {
  OnVolumeChanged();
  OnMute();
  OnPause();
}

void AudioStream::OnVolumeChanged() {
  if (engine::AudioSource* source = Source()) source->SetVolume(EffectiveVolume());
}

void AudioStream::OnMute() {
  if (engine::AudioSource* source = Source()) source->SetMute(EffectiveMute());
}

void AudioStream::OnPause() {
  // Stored even when there is no source, because Update reads it to tell a paused sound from a
  // finished one.
  _pause = EffectivePause();
  engine::AudioSource* source = Source();
  if (!source) return;
  if (_pause) {
    source->Pause();
  } else {
    source->UnPause();
  }
}

// ---------------------------------------------------------------- subscriptions

AudioStream::Subscriptions AudioStream::Subscribe(IAudioSettingsLayer& layer, AudioStream& stream) {
  // The handlers capture the stream by reference and the returned handles are the means to remove
  // them, so the caller must keep them for Unsubscribe.
  Subscriptions added;
  added.volume = layer.OnVolumeChanged().Add([&stream](float) { stream.OnVolumeChanged(); });
  added.mute = layer.OnMute().Add([&stream](bool) { stream.OnMute(); });
  added.pause = layer.OnPause().Add([&stream](bool) { stream.OnPause(); });
  return added;
}

void AudioStream::Unsubscribe(IAudioSettingsLayer& layer, Subscriptions& subscriptions) {
  layer.OnVolumeChanged().Remove(subscriptions.volume);
  layer.OnMute().Remove(subscriptions.mute);
  layer.OnPause().Remove(subscriptions.pause);
  subscriptions = {};
}

void AudioStream::SubscribeSettings() {
  // Makes a repeated call harmless: Builder::Play calls this also on streams that Reset has
  // already subscribed, and a second set of handlers would overwrite the handles of the first.
  if (_subscribed) return;
  _subscribed = true;
  _ownSubscriptions = Subscribe(_settings, *this);
  auto* master = dynamic_cast<AudioSettingsManager*>(AudioSettingsManager::Instance());
  // Remembers which manager received the handlers, since Instance() may answer with a different
  // one, or none, by the time they are removed.
  _master = master;
  if (master) _masterSubscriptions = Subscribe(master->Settings(), *this);
}

void AudioStream::UnsubscribeSettings() {
  if (!_subscribed) return;
  _subscribed = false;
  Unsubscribe(_settings, _ownSubscriptions);
  // A master layer that is already gone took its subscribers with it.
  if (AudioSettingsManager* master = _master.Get())
    Unsubscribe(master->Settings(), _masterSubscriptions);
  _masterSubscriptions = {};
  _master.Reset();
}

void AudioStream::SetGroup(IAudioGroup* group) {
  // The old group is left completely while _groupHold still keeps it alive; only the assignment
  // further down may release it.
  if (_group) {
    Unsubscribe(_group->Settings(), _groupSubscriptions);
    _group->Remove(this);
  }
  auto* concrete = dynamic_cast<AudioGroup*>(group);
  // Without checks the stream joins no group.
  ENGINE_CHECK(group == nullptr || concrete, "a stream joins only groups made as AudioGroup");
  _group = concrete;
  // The new hold is taken before the old one is dropped, so joining the same group again cannot
  // destroy it in between. A group not owned by a shared_ptr gives an empty hold and must outlive
  // the membership by other means.
  _groupHold = concrete ? concrete->weak_from_this().lock() : nullptr;
  if (concrete) {
    concrete->Add(this);
    // Only later changes of the group are heard through this; Reset and Builder::Play call
    // InternalUpdate afterwards to apply its present values.
    _groupSubscriptions = Subscribe(concrete->Settings(), *this);
  }
}

// ---------------------------------------------------------------- playing and completing

void AudioStream::Reset() {
  _prepared = false;
  // Handlers go first, so that resetting the own layer below does not update the source once for
  // each event. The single InternalUpdate at the end applies the final state.
  UnsubscribeSettings();
  SetGroup(nullptr);
  _pause = false;
  _id.reset();
  _settings.Reset();
  // Pending callbacks are dropped without being run; a sound cut off by a reset does not complete.
  _onComplete.clear();
  if (engine::AudioSource* source = Source()) {
    source->SetLoop(false);
    source->SetClip(nullptr);
  }
  _overrideGroupFlags = OverrideAudioSettingsFlag::None;
  SubscribeSettings();
  InternalUpdate();
}

void AudioStream::Play() {
  if (engine::AudioSource* source = Source()) source->Play();
}

void AudioStream::Stop() {
  // The source stops before the callbacks run, so a callback that starts a new sound on this
  // stream is not cut off by this call.
  if (engine::AudioSource* source = Source()) source->Stop();
  InvokeComplete();
}

void AudioStream::SetOnComplete(Callback onComplete) {
  // Callbacks run in the order they were added; an empty one is accepted here and skipped in
  // InvokeComplete.
  _onComplete.push_back(std::move(onComplete));
}

void AudioStream::Update() {
  // A paused or still prepared stream may have a silent source without being finished, so neither
  // may reach the completion below.
  if (_pause || _prepared) return;
  engine::AudioSource* source = Source();
  if (source && source->IsPlaying()) return;
  // Reached on every update of an idle stream too; the emptied callback list is what keeps a
  // completion from repeating.
  InvokeComplete();
}

void AudioStream::InvokeComplete() {
  if (_onComplete.empty()) return;
  // The list is taken out before any callback runs: a callback that resets this stream (the
  // pool's return does) or starts a new sound on it leaves what it registers for the next
  // completion, and a Stop from inside a callback does not run these a second time.
  std::vector<Callback> callbacks;
  callbacks.swap(_onComplete);
  // A callback may destroy this stream. The loop uses only the local list, and self is checked
  // before any member is touched again; callers likewise do nothing after this method returns.
  const engine::Ref<AudioStream> self(this);
  for (const Callback& callback : callbacks) {
    if (callback) callback();
  }
  if (!self) return;
  callbacks.clear();
  // If a callback registered something for the next completion, that list stays and the old
  // storage is simply freed.
  if (_onComplete.empty())
    _onComplete.swap(callbacks);  // keeps the list's storage for the next sound
}

void AudioStream::OnDisable() {
  Reset();
}

void AudioStream::OnDestroy() {
  UnsubscribeSettings();
  SetGroup(nullptr);
}

// After a normal OnDestroy both calls find nothing left to do, as _subscribed is false and _group
// is null.
AudioStream::~AudioStream() {
  UnsubscribeSettings();
  SetGroup(nullptr);
}

// ---------------------------------------------------------------- builder

AudioStream::Builder::Builder(IAudioStream* stream) {
  auto* concrete = dynamic_cast<AudioStream*>(stream);
  // A null or foreign stream leaves the builder empty, and every later call on it has no effect.
  if (!ENGINE_CHECK(concrete, "a stream builder works on an AudioStream")) return;
  _stream = concrete;
  concrete->Reset();
  // Must follow Reset, which clears this flag. Until Play sets it back, Update leaves the silent
  // stream alone.
  concrete->_prepared = true;
}

// The stream keeps the clip and loop already set on the source, and gets its layer handlers only
// in Play.
AudioStream::Builder::Builder(engine::AudioSource& source) : _stream(&CreateFromSource(source)) {
  if (AudioStream* stream = Stream()) stream->_prepared = true;
}

AudioStream::Builder& AudioStream::Builder::operator=(Builder&& other) noexcept {
  if (this != &other) {
    // The stream held so far goes back to its pool before the other's is taken over; emptying the
    // other keeps its destructor from returning the same stream.
    Dispose();
    _stream = std::exchange(other._stream, {});
  }
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetClip(std::shared_ptr<const engine::AudioClip> clip) {
  // Like the other setters, this asks the handle each time, so a builder whose pooled stream has
  // gone back does nothing to it.
  if (AudioStream* stream = Stream()) stream->SetClip(std::move(clip));
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetGroup(IAudioGroup* group) {
  if (AudioStream* stream = Stream()) stream->SetGroup(group);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetID(OptionalString id) {
  if (AudioStream* stream = Stream()) stream->SetID(std::move(id));
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetLoop(bool loop) {
  if (AudioStream* stream = Stream()) stream->SetLoop(loop);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetVolume(float volume) {
  // Written to the stream's own layer, not to the source. A stream not yet subscribed gets the
  // result from InternalUpdate in Play.
  if (AudioStream* stream = Stream()) stream->_settings.SetVolume(volume);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetMute(bool mute) {
  if (AudioStream* stream = Stream()) stream->_settings.SetMute(mute);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetPause(bool pause) {
  if (AudioStream* stream = Stream()) stream->_settings.SetPause(pause);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetOverrideGroupFlags(
    OverrideAudioSettingsFlag overrideSettingsFlag) {
  if (AudioStream* stream = Stream()) stream->SetOverrideGroupFlags(overrideSettingsFlag);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetOnComplete(Callback onComplete) {
  if (AudioStream* stream = Stream()) stream->SetOnComplete(std::move(onComplete));
  return *this;
}

IAudioStream* AudioStream::Builder::Play() {
  AudioStream* stream = Stream();
  // Emptied at once, so that the builder's destructor does not send the playing stream back to its
  // pool.
  _stream.Reset();
  if (!stream) return nullptr;
  stream->_prepared = false;
  if (!stream->_group) {
    if (IAudioGroupManager* groups = AudioGroupManager::Instance())
      stream->SetGroup(groups->DefaultGroup());
  }
  stream->SubscribeSettings();
  // The source is started first and the settings follow, so that a pause in any layer is applied
  // to a source already started.
  stream->Play();
  stream->InternalUpdate();
  return stream;
}

void AudioStream::Builder::Dispose() {
  AudioStream* stream = Stream();
  // Let go before Return, so a second Dispose, such as the destructor's, finds nothing to give
  // back.
  _stream.Reset();
  if (!stream) return;
  stream->_prepared = false;
  // A stream on a node without a PoolableElement is not destroyed; it stays there with whatever
  // was set on it.
  if (auto* element = stream->GetComponent<PoolableElement>()) element->Return();
}

// ---------------------------------------------------------------- free operations

namespace {

AudioStream* Found(IAudioStream* stream) {
  // The cast gives null for an absent stream and for any other implementation of the interface, so
  // both end in the same warning.
  auto* concrete = dynamic_cast<AudioStream*>(stream);
  if (!concrete) engine::Log::Warning("Stream not found.");
  return concrete;
}

}  // namespace

IAudioStream* AudioStreamExtensions::SetID(IAudioStream* stream, OptionalString id) {
  if (AudioStream* concrete = Found(stream)) concrete->SetID(std::move(id));
  // The argument is handed back even when nothing was found, so calls can be nested, each logging
  // its own warning.
  return stream;
}

IAudioStream* AudioStreamExtensions::SetOnComplete(IAudioStream* stream,
                                                   AudioStream::Callback onComplete) {
  if (AudioStream* concrete = Found(stream)) concrete->SetOnComplete(std::move(onComplete));
  return stream;
}

IAudioStream* AudioStreamExtensions::SetOverrideGroupFlags(
    IAudioStream* stream, OverrideAudioSettingsFlag overrideSettingsFlag) {
  if (AudioStream* concrete = Found(stream)) concrete->SetOverrideGroupFlags(overrideSettingsFlag);
  return stream;
}

void AudioStreamExtensions::Stop(IAudioStream* stream) {
  // The callbacks run inside this call and may destroy the stream, so a caller should not rely on
  // its pointer afterwards.
  if (AudioStream* concrete = Found(stream)) concrete->Stop();
}

}  // namespace Plinth
