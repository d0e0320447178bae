#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace game {

class LevelController;

// The game scene's head-up display: the gem balance and the clothes carried, the level
// number, the screens of the attempt (start, win, lose) and the two per-level tallies the
// reward is computed from. Every gem change made during play goes through it, so the stored
// balance and the counter move together.
class UIController final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;

  // Gems picked up in this attempt (net of refunds).
  [[nodiscard]] int32_t GemsCollected() const { return gemsCollected; }
  // Clothes the machine carries now; never below 0.
  [[nodiscard]] int32_t ClothCollected() const { return _clothCollected; }
  [[nodiscard]] float LevelLength() const { return _levelLength; }

  // True when that screen's node is itself set active.
  [[nodiscard]] bool StartScreenEnabled() const;
  [[nodiscard]] bool WinScreenEnabled() const;
  [[nodiscard]] bool LoseScreenEnabled() const;

  void EnableStartScreen(bool value);
  void EnableWinScreen(bool value);
  void EnableLoseScreen(bool value);

  // The counter counts by one; counting down stops at 0.
  void IncreaseClothCounter();
  void DecreaseClothCounter();
  void ShowUpClothCounter();
  void HideClothCounter();
  [[nodiscard]] bool ClothCounterShown() const { return _clothCounterShown; }

  // gameOver false: stores balance + count (refused, with an error, below zero) and adds
  // count to GemsCollected. gameOver true: display only, the stored balance is unchanged.
  void ChangeGemBalance(int32_t count, bool gameOver = false);
  // Clears the attempt's tallies and shows the stored balance and level number.
  void ResetLevelUI();
  // From the machine's start to the current level's end marker, along x.
  void SetLevelLength();

 private:
  void ShowGemBalance();
  void ShowLevelNumber();
  void ShowClothCount();

  engine::Ref<engine::Node> startScreen;
  engine::Ref<engine::Node> winScreen;
  engine::Ref<engine::Node> loseScreen;
  engine::Ref<engine::Text> gemCountText;
  engine::Ref<engine::Text> clothCountText;
  engine::Ref<engine::Text> _levelNumberText;

  int32_t gemsCollected = 0;
  int32_t _clothCollected = 0;
  int32_t _earned = 0;
  float _levelLength = 0.0f;
  bool _clothCounterShown = false;
};

}  // namespace game
