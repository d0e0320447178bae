#pragma once

#include <memory>

#include "engine/core/component.h"
#include "framework/haptics/taptic_client.h"
#include "framework/haptics/taptic_type.h"
#include "framework/single_instance.h"

namespace Plinth {

// The haptics service: passes pulse requests to the client the settings name. Boot creates it
// only when the settings enable haptics, so callers reach it through Instance() and skip the
// call when there is none. It keeps its node alive across scene loads.
class TapticManager final : public engine::Component, public SingleInstance<TapticManager> {
 public:
  // The registered service, or nullptr when haptics are switched off.

  // One pulse, unless the settings switch haptics off now or there is no client.
  void Call(TapticType tapticType);
  // Takes the client from the settings again.
  void Init();
  [[nodiscard]] TapticClient* Client() const { return _tapticClient.get(); }

  void Awake() override;

 private:
  std::shared_ptr<TapticClient> _tapticClient;  // keeps the client's template alive
};

}  // namespace Plinth
