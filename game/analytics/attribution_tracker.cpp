#include "game/analytics/attribution_tracker.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/sdk/attribution.h"
#include "game/analytics/attribution_key.h"

ENGINE_REGISTER_COMPONENT(game::AttributionTracker)

namespace game {

void AttributionTracker::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
}

void AttributionTracker::Start() {
  ConnectAttribution();
}

void AttributionTracker::OnApplicationPause(bool paused) {
  if (!paused) ConnectAttribution();
}

void AttributionTracker::ConnectAttribution() {
  if (!_keyRead) {
    _keyRead = true;
    engine::Result<std::string> key = ReadAttributionKey();
    if (key) {
      _apiKey = std::move(key).value();
    } else {
      // A key given but unusable is a mistake to point out; none at all is how a build without
      // the service runs, so that is one plain line.
      engine::Log::Write(AttributionKeyGiven() ? engine::LogLevel::Warning : engine::LogLevel::Info,
                         "AttributionTracker: " + key.error());
    }
  }
  if (!_apiKey) return;
  if (engine::AttributionClient* client = engine::Attribution::SharedInstance(*_apiKey)) {
    client->Connect();
  }
}

}  // namespace game
