/*
 * Picks the JSON converter when the component wakes, from the template the settings name. Until
 * that succeeds, Serialize and Deserialize return the NoClient error.
 */
#include "framework/data/json_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "framework/plinth_settings.h"

ENGINE_REGISTER_COMPONENT(Plinth::JsonManager)

namespace Plinth {
engine::Error JsonManager::NoClient() {
  return engine::Error{"No JSON client is configured"};
}

void JsonManager::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);

  std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance();
  // Naming no client is a valid setup and passes without a log; only a template lacking the
  // component is reported.
  if (!settings || !settings->jsonClient) return;
  const std::shared_ptr<const engine::Template>& source = settings->jsonClient.Shared();
  Plinth::JsonClient* client = source->Prototype().GetComponent<Plinth::JsonClient>();
  if (!client) {
    engine::Log::Error(fmt::format("JsonManager: template \"{}\" has no JsonClient on its root",
                                   settings->jsonClient.Name()));
    return;
  }
  // Shares ownership of the template while pointing at the component inside it.
  _jsonClient = std::shared_ptr<Plinth::JsonClient>(source, client);
}

}  // namespace Plinth
