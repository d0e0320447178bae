#include "game/flow/level_settings.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "game/finish/victory_zone.h"

ENGINE_REGISTER_COMPONENT(game::LevelSettings)

namespace game {

void LevelSettings::Reflect(engine::Fields& f) {
  f("KillZone", KillZone);
  f("EndPos", EndPos);
  f("clothes", clothes);
  f("maxClothes", maxClothes);
  f("multiplierPercentages", multiplierPercentages);
  f("_victoryZone", _victoryZone);
  f("jumpCeiling", jumpCeiling);
}

void LevelSettings::Start() {
  engine::Log::Info(fmt::format("{}", clothes ? clothes->ChildCount() : 0));
}

int32_t LevelSettings::CalculateGems(int32_t clothesCount, int32_t& multiplier) const {
  const float ratio = static_cast<float>(clothesCount) / static_cast<float>(maxClothes);
  // Below threshold k the multiplier is k + 1; a NaN ratio passes no test and a missing
  // threshold ends the tests, both giving the top band.
  multiplier = 5;
  for (size_t k = 0; k < 4 && k < multiplierPercentages.size(); ++k) {
    if (ratio < multiplierPercentages[k]) {
      multiplier = static_cast<int32_t>(k) + 1;
      break;
    }
  }
  return multiplier * clothesCount;
}

VictoryZone* LevelSettings::VictoryZone() const {
  return _victoryZone.Get();
}

}  // namespace game
