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
// and clothes are, the thresholds that turn the clothes brought in into a multiplier, and
// the jump ceiling that keeps a fast tapper on the course.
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
  // The world height of the machine's centre that a tap lifts it to at most: a tap nearer
  // than a full jump below it launches only as fast as reaches it, so tapping fast keeps the
  // machine gliding along the course (and into the finish, whose trigger reaches above it)
  // instead of climbing out of sight.
  [[nodiscard]] float JumpCeiling() const { return jumpCeiling; }
  // The level's finish area, or nullptr when it has none.
  [[nodiscard]] game::VictoryZone* VictoryZone() const;

  engine::Ref<engine::Node> KillZone;
  engine::Ref<engine::Node> EndPos;

 private:
  engine::Ref<engine::Node> clothes;
  int32_t maxClothes = 10;
  std::vector<float> multiplierPercentages{0.2f, 0.4f, 0.6f, 0.8f};
  float jumpCeiling = 6.5f;
  engine::Ref<game::VictoryZone> _victoryZone;
};

}  // namespace game
