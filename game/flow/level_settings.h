#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Node;
}

namespace game {

class VictoryZone;

// The numbers of one level, on the root of its template: where its kill zone, end marker
// and clothes are, and the thresholds that turn the clothes brought in into a multiplier.
class LevelSettings final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  // Logs the number of the level's clothes.
  void Start() override;

  // The gem reward for clothesCount clothes; multiplier receives the multiplier used (1 to 5).
  // The share clothesCount / MAXClothes is measured against MultiplierPercentages: below the
  // first threshold x1, from the first x2, and so on; at or above the fourth (or not a
  // number) x5. A threshold the tests do not reach is never read.
  [[nodiscard]] int32_t CalculateGems(int32_t clothesCount, int32_t& multiplier) const;

  [[nodiscard]] int32_t MAXClothes() const { return maxClothes; }
  [[nodiscard]] const std::vector<float>& MultiplierPercentages() const {
    return multiplierPercentages;
  }
  [[nodiscard]] engine::Node* Clothes() const { return clothes.Get(); }
  // The level's finish area, or nullptr when it has none.
  [[nodiscard]] game::VictoryZone* VictoryZone() const;

  engine::Ref<engine::Node> KillZone;
  engine::Ref<engine::Node> EndPos;

 private:
  engine::Ref<engine::Node> clothes;
  int32_t maxClothes = 10;
  std::vector<float> multiplierPercentages{0.2f, 0.4f, 0.6f, 0.8f};
  engine::Ref<game::VictoryZone> _victoryZone;
};

}  // namespace game
