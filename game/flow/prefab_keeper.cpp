/*
 * The template list has no setter; it is filled through reflection under "cleanClothes".
 */
#include "game/flow/prefab_keeper.h"

#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(game::PrefabKeeper)

namespace game {

void PrefabKeeper::Reflect(engine::Fields& f) {
  f("cleanClothes", cleanClothes);
}

}  // namespace game
