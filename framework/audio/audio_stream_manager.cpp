/*
 * Lends out pooled streams through builders. Awake claims the single instance and runs Init, which
 * builds the template and its pool; GetStreamBuilder draws from that pool and installs the
 * callback that brings a finished stream back.
 */
#include "framework/audio/audio_stream_manager.h"

#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(Plinth::AudioStreamManager)

namespace Plinth {
void AudioStreamManager::Awake() {
  // A duplicate stops here, before it can create a second template and pool.
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  Init();
}

void AudioStreamManager::Init() {
  engine::Node& node = GetWorld().CreateNode();
  auto& source = node.AddComponent<engine::AudioSource>();
  AudioStream::CreateFromSource(source);
  node.SetName("AudioStream_Prefab");
  // Plain two-dimensional sound, heard the same at any distance.
  source.SetSpatialBlend(0.0f);
  source.SetMaxDistance(std::numeric_limits<float>::max());
  source.SetMinDistance(std::numeric_limits<float>::lowest());

  Pool& pool = Pool::Create(GetWorld(), node, kInitialStreamCount, "Pool_AudioStreams");
  pool.GetNode().SetSurvivesSceneLoad(true);
  node.SetSurvivesSceneLoad(true);
  _audioStreamPool = pool;
  _template = node;
}

AudioStream::Builder AudioStreamManager::GetStreamBuilder() {
  Pool* pool = _audioStreamPool.Get();
  AudioStream* stream = pool ? pool->Get<AudioStream>() : nullptr;
  // Without a pool or a stream the caller gets a default-constructed builder.
  if (!stream) return {};
  AudioStream::Builder builder(stream);
  // The sound may end after the pool or node is gone, so the callback holds references and checks
  // them then.
  builder.SetOnComplete(
      [pool = engine::Ref<Pool>(pool), node = engine::Ref<engine::Node>(stream->GetNode())] {
        Pool* owner = pool.Get();
        engine::Node* copy = node.Get();
        if (owner && copy) owner->Return(*copy);
      });
  return builder;
}

}  // namespace Plinth
