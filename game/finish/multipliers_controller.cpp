#include "game/finish/multipliers_controller.h"

#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "game/flow/level_settings.h"

ENGINE_REGISTER_COMPONENT(game::MultipliersController)

namespace game {

void MultipliersController::Reflect(engine::Fields& f) {
  f("multipliersRenderers", multipliersRenderers);
  f("thisLevelSettings", thisLevelSettings);
  f("unitClothHeight", unitClothHeight);
}

void MultipliersController::Start() {
  _multipliersMaterials.clear();
  _multipliersMaterials.reserve(multipliersRenderers.size());
  for (const engine::Ref<engine::MeshRenderer>& renderer : multipliersRenderers) {
    // A band that is gone keeps its slot, so element k still belongs to multiplier k + 2.
    _multipliersMaterials.push_back(renderer ? renderer->material() : nullptr);
  }
}

}  // namespace game
