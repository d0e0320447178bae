/*
 * Finds the haptics client on the template the settings name and forwards pulses to it. Awake runs
 * Init once the instance is claimed; Init can be called again to pick up another client.
 */
#include "framework/haptics/taptic_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "framework/plinth_settings.h"

ENGINE_REGISTER_COMPONENT(Plinth::TapticManager)

namespace Plinth {
void TapticManager::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  Init();
}

void TapticManager::Init() {
  // Dropped first, so an Init that finds no client leaves none instead of the previous one.
  _tapticClient.reset();
  std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance();
  if (!settings || !settings->tapticClient) return;
  const std::shared_ptr<const engine::Template>& source = settings->tapticClient.Shared();
  // The client is the template's own component: it is only called, never run in a scene.
  TapticClient* client = source->Prototype().GetComponent<TapticClient>();
  if (!client) {
    engine::Log::Error(fmt::format("TapticManager: template \"{}\" has no TapticClient on its root",
                                   settings->tapticClient.Name()));
    return;
  }
  // Shares ownership of the template while pointing at its component.
  _tapticClient = std::shared_ptr<TapticClient>(source, client);
}

void TapticManager::Call(TapticType tapticType) {
  // The switch is read on each call, so changing it takes effect without another Init.
  std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance();
  if (!settings || !settings->tapticEnabled) return;
  if (!_tapticClient) return;
  _tapticClient->Call(tapticType);
}

}  // namespace Plinth
