#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "game/ui/start_screen.h"

namespace engine {
class Button;
class Node;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class LevelController;
class LoseScreen;
class ProgressBar;
class WinScreen;

// The game scene's head-up display: the gem balance and the clothes carried, the level
// number, the progress bar, the reward panel and the switches of the start, win and lose
// screens. It keeps the two per-level tallies the reward is computed from. Every gem change
// made during play goes through it, so the stored balance and the counter move together;
// the stored values are read from the data service each time, never cached.
//
// Counters count through the integers with a comma between groups of three digits whatever
// the locale (1,234); the first display of a value is plain digits. Counter boxes slide by
// their anchored x with the flash ease over 0.55 s.
//
// The reward panel, with D = _congratulationDuration:
//   0      gems line pops in, counts 0 -> GemsCollected over D/2
//   1.5 D  clothes line pops in, counts 0 -> ClothCollected over D/2
//   3 D    multiplier line pops in, "x{m}" typed in _multiplierColor over D/2
//   4.5 D  total line pops in, counts 0 -> the earning over D
//   5.5 D  the total becomes "+total" and the continue button is interactable again.
class UIController final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  // Feeds the machine's progress to the bar while an attempt is played.
  void Update() override;

  [[nodiscard]] game::StartScreen* StartScreen() const { return startScreen.Get(); }
  // Gems picked up in this attempt (net of refunds).
  [[nodiscard]] int32_t GemsCollected() const { return gemsCollected; }
  // Clothes the machine carries now; never below 0.
  [[nodiscard]] int32_t ClothCollected() const { return _clothCollected; }
  [[nodiscard]] float LevelLength() const { return _levelLength; }
  // The last panel's total, counted into the gem counter at the next reset.
  [[nodiscard]] int32_t Earned() const { return _earned; }

  // True when that screen's node is itself set active.
  [[nodiscard]] bool StartScreenEnabled() const;
  [[nodiscard]] bool WinScreenEnabled() const;
  [[nodiscard]] bool LoseScreenEnabled() const;

  // The start screen also slides the restart button: out when shown, in when hidden.
  void EnableStartScreen(bool value);
  void EnableWinScreen(bool value);
  void EnableLoseScreen(bool value);

  // The reward count-up at the end of a won level (see above).
  void ShowCongratulationPanel(int32_t multiplier, int32_t count);
  // Hides the panel; a count-up still running jumps to its end first (its end action runs).
  void HideCongratulationPanel();

  // The counter counts by one over 0.25 s; counting down stops at 0.
  void IncreaseClothCounter();
  void DecreaseClothCounter();
  void ShowUpClothCounter();
  void HideClothCounter();
  [[nodiscard]] bool ClothCounterShown() const { return _clothCounterShown; }
  void ShowUpGemCounter();
  void HideGemCounter();

  // gameOver false: stores balance + count and adds count to GemsCollected, refused with the
  // error "Gems count cannot be negative!" when the balance would fall below zero; the balance
  // stops at the largest 32-bit value and GemsCollected grows by what was added. gameOver
  // true: display only, the counter counts from (balance - count) up to the stored balance.
  void ChangeGemBalance(int32_t count, bool gameOver = false);
  // Clears the attempt: bar to 0, tallies and panel emptied, gem counter in (counting in a
  // won reward), level number shown.
  void ResetLevelUI();
  // From the machine's start to the current level's end marker, along x.
  void SetLevelLength();

 private:
  void ResetCounters();
  void ResetProgressBar();
  void ShowLevelNumber();
  void CountClothes(int32_t from, int32_t to);

  engine::Ref<ProgressBar> _progressBar;
  engine::Ref<game::StartScreen> startScreen;
  engine::Ref<WinScreen> winScreen;
  engine::Ref<engine::Button> continueBtn;
  engine::Ref<LoseScreen> loseScreen;
  engine::Ref<engine::RectTransform> gemCounter;
  engine::Ref<engine::Text> gemCountText;
  engine::Ref<engine::RectTransform> clothCounter;
  engine::Ref<engine::Text> clothCountText;
  engine::Vec2 minMaxHorizontal{521.0f, 651.0f};
  engine::Ref<engine::Node> _panel;
  engine::Ref<engine::Text> _gemsCollectedText;
  engine::Ref<engine::Text> _collectedClothesText;
  engine::Ref<engine::Text> _multiplierText;
  engine::Ref<engine::Text> _totalEarnedText;
  engine::Ref<engine::RectTransform> gemsCollectedRect;
  engine::Ref<engine::RectTransform> clothesRect;
  engine::Ref<engine::RectTransform> multiplierRect;
  engine::Ref<engine::RectTransform> totalEarnedRect;
  engine::Ref<engine::Text> _levelNumberText;
  float _congratulationDuration = 1.0f;
  engine::Color _multiplierColor{0.0f, 0.0f, 0.0f, 0.0f};

  int32_t gemsCollected = 0;
  int32_t _clothCollected = 0;
  engine::Ref<LevelController> _levelController;
  int32_t _earned = 0;
  engine::TweenHandle _victorySeq;
  float _levelLength = 0.0f;

  engine::TweenHandle _plusTyping;
  engine::TweenHandle _gemCounterSlide;
  engine::TweenHandle _clothCounterSlide;
  bool _clothCounterShown = false;
};

}  // namespace game
