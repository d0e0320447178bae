#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "framework/single_instance.h"

namespace game {

// Connects to the install-attribution service when it starts and each time the application
// comes back from the background (the window reports that when it gets the focus again). One
// tracker lives for the whole run: it survives scene loads, and a later copy removes its node.
// Without a well-formed key (see attribution_key.h) it warns once and never connects.
class AttributionTracker final : public engine::Component,
                                 public Plinth::SingleInstance<AttributionTracker> {
 public:
  // Asks the service's shared instance for our key and connects it.
  void ConnectAttribution();

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  std::optional<std::string> _apiKey;  // read once, at the first connect
  bool _keyRead = false;
};

}  // namespace game
