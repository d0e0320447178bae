#pragma once

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "framework/audio/audio_stream.h"
#include "framework/pools/pool.h"
#include "framework/single_instance.h"

namespace Plinth {

class IAudioStreamManager {
 public:
  virtual ~IAudioStreamManager() = default;
  // A builder over a pooled stream that goes back to the pool when its sound completes.
  virtual AudioStream::Builder GetStreamBuilder() = 0;
};

// Hands out streams for sounds without an audio source of their own, from a pool of copies of
// one template stream. It keeps its node, the template and the pool alive across scene loads.
class AudioStreamManager final : public engine::Component,
                                 public IAudioStreamManager,
                                 public SingleInstance<AudioStreamManager, IAudioStreamManager> {
 public:
  static constexpr int kInitialStreamCount = 10;

  AudioStream::Builder GetStreamBuilder() override;

  [[nodiscard]] Pool* StreamPool() const { return _audioStreamPool.Get(); }
  // The idle template every pooled stream is a copy of.
  [[nodiscard]] engine::Node* StreamTemplate() const { return _template.Get(); }

  void Awake() override;

 private:
  void Init();

  engine::Ref<Pool> _audioStreamPool;
  engine::Ref<engine::Node> _template;
};

}  // namespace Plinth
