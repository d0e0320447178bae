/*
 * Runs the play scene's display by writing labels and starting tweens on objects bound by the
 * scene, a missing one being skipped. During an attempt, gem and clothes changes move a tally and
 * start a count on the matching label, while Update turns the machine's x into a fraction of
 * _levelLength. At a win, ShowCongratulationPanel plays the tallies as one tween sequence and
 * keeps the total in _earned. ResetLevelUI then counts that total into the gem label and clears
 * the attempt. SetLevelLength has to succeed once before the bar can move.
 */
#include "game/ui/ui_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "framework/util/tween_extensions.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/flow/stored_progress.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/lose_screen.h"
#include "game/ui/progress_bar.h"
#include "game/ui/start_screen.h"
#include "game/ui/win_screen.h"

ENGINE_REGISTER_COMPONENT(game::UIController)

namespace game {

namespace {

// All of these are durations in seconds. The names ending in Count say how long a label takes to
// count, not how many things there are.
constexpr float kCounterSlide = 0.55f;
constexpr float kClothCount = 0.25f;
constexpr float kGemCount = 1.0f;
constexpr float kProgressGlide = 0.5f;
constexpr float kProgressReset = 0.1f;
constexpr float kPlusTyping = 0.05f;

// Reads as 0 without a data service, so callers need no test of their own.
int32_t StoredGems() {
  Plinth::DataContainer* progress = StoredProgress();
  return progress ? progress->GemsCount() : 0;
}

// The counter boxes slide in and out with the flash ease.
engine::TweenHandle Slide(engine::RectTransform& box, float to) {
  return engine::UiTweens::AnchoredX(box, to, kCounterSlide).SetEase(engine::Ease::Flash);
}

// Writes the text at once, without a tween; an unset label is skipped.
void Show(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

}  // namespace

// Each key repeats its member's name. Only references and tuning values are listed; tallies, tween
// handles, _levelLength and _levelController are runtime state and stay out.
void UIController::Reflect(engine::Fields& f) {
  f("_progressBar", _progressBar);
  f("startScreen", startScreen);
  f("winScreen", winScreen);
  f("continueBtn", continueBtn);
  f("loseScreen", loseScreen);
  f("gemCounter", gemCounter);
  f("gemCountText", gemCountText);
  f("clothCounter", clothCounter);
  f("clothCountText", clothCountText);
  f("minMaxHorizontal", minMaxHorizontal);
  f("_panel", _panel);
  f("_gemsCollectedText", _gemsCollectedText);
  f("_collectedClothesText", _collectedClothesText);
  f("_multiplierText", _multiplierText);
  f("_totalEarnedText", _totalEarnedText);
  f("gemsCollectedRect", gemsCollectedRect);
  f("clothesRect", clothesRect);
  f("multiplierRect", multiplierRect);
  f("totalEarnedRect", totalEarnedRect);
  f("_levelNumberText", _levelNumberText);
  f("_congratulationDuration", _congratulationDuration);
  f("_multiplierColor", _multiplierColor);
}

void UIController::Start() {
  Show(gemCountText, fmt::format("{}", StoredGems()));
  ShowLevelNumber();
  if (GameController* game = GameController::Instance()) _levelController = game->LevelController();
  SetLevelLength();
}

void UIController::Update() {
  // The length stays 0 until SetLevelLength finds a level with an end marker, so this test also
  // keeps the division below from dividing by zero.
  if (!GameController::CanPlay || !_progressBar || _levelLength == 0.0f) return;
  GameController* game = GameController::Instance();
  WashingMachineController* machine = game ? game->WashingMachine() : nullptr;
  if (!machine || !machine->machine) return;
  // With the start at x = 2 and a length of 50, a machine at x = 27 gives (27 - 2) / 50 = 0.5.
  const float progress =
      (machine->machine->Position().x - game->MachineStartPos().x) / _levelLength;
  _progressBar->SetValue(progress, kProgressGlide, engine::Ease::Linear);
}

bool UIController::StartScreenEnabled() const {
  return startScreen && startScreen->GetNode().ActiveSelf();
}

bool UIController::WinScreenEnabled() const {
  return winScreen && winScreen->GetNode().ActiveSelf();
}

bool UIController::LoseScreenEnabled() const {
  return loseScreen && loseScreen->GetNode().ActiveSelf();
}

void UIController::EnableStartScreen(bool value) {
  if (!startScreen) return;
  startScreen->GetNode().SetActive(value);
  if (value) {
    // The button moves opposite to the overlay: it leaves when the overlay appears and comes in
    // when play begins. Its slide runs on the button's own rect, not on the screen's node.
    startScreen->HideRestartButton();
  } else {
    startScreen->ShowRestartButton();
  }
}

void UIController::EnableWinScreen(bool value) {
  if (winScreen) winScreen->GetNode().SetActive(value);
}

void UIController::EnableLoseScreen(bool value) {
  if (loseScreen) loseScreen->GetNode().SetActive(value);
}

// Builds the whole count-up as one sequence up front. The tallies are read here, so changes made
// to them while the panel plays do not reach it.
void UIController::ShowCongratulationPanel(int32_t multiplier, int32_t count) {
  // Locked until the sequence completes; its end action below unlocks it.
  if (continueBtn) continueBtn->SetInteractable(false);
  HideGemCounter();
  // The boxes start at scale 0 so that each can pop in to 1. Without this a second panel would
  // open with the boxes still at full size.
  for (const auto* rect : {&gemsCollectedRect, &clothesRect, &multiplierRect, &totalEarnedRect}) {
    if (*rect) (*rect)->GetNode().SetLocalScale(engine::Vec3(0.0f));
  }
  // Kept after the panel closes, because ResetLevelUI counts this amount into the gem label.
  _earned = count;
  if (_panel) _panel->SetActive(true);

  const float d = _congratulationDuration;
  engine::TweenSequence sequence = engine::Tweens::Sequence(*this);
  // One line: its box pops in, its label joins it; a pause of D follows all but the last.
  auto line = [&](const engine::Ref<engine::RectTransform>& rect, engine::Tween label,
                  bool pauseAfter) {
    // The label runs alongside its box, so a line lasts D/2 plus the pause of D. With D = 2 that
    // is 1 + 2 = 3 s, which puts the total line at 9 s. A label without a box is appended by
    // itself and keeps the same timing.
    if (rect) {
      sequence.Append(engine::UiTweens::Scale(*rect, 1.0f, d / 2.0f));
      if (label.IsActive()) sequence.Join(label);
    } else if (label.IsActive()) {
      sequence.Append(label);
    }
    if (pauseAfter) sequence.AppendInterval(d);
  };
  // A missing label yields an empty tween, which line recognises by IsActive and leaves out.
  auto counter = [&](const engine::Ref<engine::Text>& label, int32_t to, float duration) {
    return label ? engine::UiTweens::Counter(*label, 0, to, duration) : engine::Tween();
  };
  line(gemsCollectedRect, counter(_gemsCollectedText, gemsCollected, d / 2.0f), true);
  line(clothesRect, counter(_collectedClothesText, _clothCollected, d / 2.0f), true);
  engine::Tween typed;
  if (_multiplierText) {
    typed = engine::UiTweens::Typing(
        *_multiplierText,
        fmt::format("<color=#{}>x{}</color>", engine::ColorToHex(_multiplierColor), multiplier),
        d / 2.0f);
  }
  line(multiplierRect, typed, true);
  // The total counts for D instead of D/2 and has no pause after it, so the end action follows as
  // soon as the number stands.
  line(totalEarnedRect, counter(_totalEarnedText, _earned, d), false);

  // The end action runs seconds later, so it holds a Ref and tests it before touching the
  // controller.
  engine::Ref<UIController> self = *this;
  sequence.OnComplete([self] {
    if (!self) return;
    UIController& ui = *self;
    if (ui._totalEarnedText) {
      // The text is read only now, when the count has reached its end: 1,234 becomes +1,234. Read
      // any earlier, it would hold a partial number.
      ui._plusTyping = engine::UiTweens::Typing(*ui._totalEarnedText,
                                                "+" + ui._totalEarnedText->GetText(), kPlusTyping);
    }
    if (ui.continueBtn) ui.continueBtn->SetInteractable(true);
  });
  _victorySeq = sequence;
}

void UIController::HideCongratulationPanel() {
  if (_panel) _panel->SetActive(false);
  // The order matters: finishing the sequence runs its end action, and that action is what starts
  // _plusTyping. Killing the typing first would miss it.
  if (Plinth::TweenExtensions::KillIfPlaying(_victorySeq, true)) {
    // Finished at once means "+" typed at once too.
    Plinth::TweenExtensions::KillIfPlaying(_plusTyping, true);
  }
}

void UIController::IncreaseClothCounter() {
  const int32_t n = _clothCollected;
  // The tally changes at once and the label catches up, so ClothCollected is right even in the
  // middle of a count.
  _clothCollected = n + 1;
  CountClothes(n, n + 1);
}

void UIController::DecreaseClothCounter() {
  const int32_t n = _clothCollected;
  // At 0 neither the tally nor the label moves.
  if (n < 1) return;
  _clothCollected = n - 1;
  CountClothes(n, n - 1);
}

void UIController::CountClothes(int32_t from, int32_t to) {
  if (clothCountText) engine::UiTweens::Counter(*clothCountText, from, to, kClothCount);
}

void UIController::ShowUpClothCounter() {
  // Set before the box is tested, so the flag tells what was last asked for even when the scene
  // has no box.
  _clothCounterShown = true;
  if (!clothCounter) return;
  // A slide still running would go on pulling the same x towards its old target.
  _clothCounterSlide.Kill();
  // In minMaxHorizontal, x is the shown position and y the hidden one: by default 521 is in and
  // 651 is out.
  _clothCounterSlide = Slide(*clothCounter, minMaxHorizontal.x);
}

void UIController::HideClothCounter() {
  _clothCounterShown = false;
  if (!clothCounter) return;
  _clothCounterSlide.Kill();
  _clothCounterSlide = Slide(*clothCounter, minMaxHorizontal.y);
}

void UIController::ShowUpGemCounter() {
  if (!gemCounter) return;
  _gemCounterSlide.Kill();
  _gemCounterSlide = Slide(*gemCounter, minMaxHorizontal.x);
}

void UIController::HideGemCounter() {
  if (!gemCounter) return;
  _gemCounterSlide.Kill();
  _gemCounterSlide = Slide(*gemCounter, minMaxHorizontal.y);
}

void UIController::ChangeGemBalance(int32_t count, bool gameOver) {
  const int32_t balance = StoredGems();
  if (gameOver) {
    // Subtracted in 64 bits and clamped, since the difference may not fit in 32. With a stored
    // balance of 120 and a count of 30 the label runs from 90 to 120 and nothing is stored.
    const auto from = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{balance} - count, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()));
    if (gemCountText) engine::UiTweens::Counter(*gemCountText, from, balance, kGemCount);
    return;
  }
  // A balance of 5 and a count of -8 give -3, so the call ends here with balance, tally and label
  // untouched.
  if (static_cast<int64_t>(balance) + count < 0) {
    engine::Log::Error("Gems count cannot be negative!");
    return;
  }
  // At the largest count the balance stops; the attempt then counts only what was added, so
  // taking its gems back after a loss gives back the balance it started with.
  const int32_t changed = BoundedCount(balance, count);
  if (Plinth::DataContainer* progress = StoredProgress()) progress->SetGemsCount(changed);
  // Adds the difference, not count: a balance of 2147483640 plus 10 stops at 2147483647, and the
  // tally grows by 7.
  gemsCollected += changed - balance;
  if (gemCountText) engine::UiTweens::Counter(*gemCountText, balance, changed, kGemCount);
}

void UIController::ResetLevelUI() {
  ResetProgressBar();
  ResetCounters();
  HideCongratulationPanel();
  ShowUpGemCounter();
  ChangeGemBalance(_earned, true);
  ShowLevelNumber();
  // Cleared only after the count above has used it. A later reset without a new win then counts
  // from the balance to itself and shows no gain.
  _earned = 0;
}

void UIController::ResetProgressBar() {
  if (_progressBar) _progressBar->SetValue(0.0f, kProgressReset, engine::Ease::Linear);
}

void UIController::ResetCounters() {
  for (const auto* label :
       {&_gemsCollectedText, &_collectedClothesText, &_multiplierText, &_totalEarnedText}) {
    Show(*label, "");
  }
  // A count still running on this label would write over the "0" below.
  if (clothCountText) engine::Tweens::Kill(*clothCountText);
  Show(clothCountText, "0");
  _clothCollected = 0;
  gemsCollected = 0;
}

void UIController::SetLevelLength() {
  GameController* game = GameController::Instance();
  LevelController* levels =
      _levelController ? _levelController.Get() : (game ? game->LevelController() : nullptr);
  LevelSettings* settings = levels ? levels->CurrentSettings() : nullptr;
  // If anything is missing the previous length stays. The length does not follow a change of level
  // by itself; this has to be called again.
  if (!game || !settings || !settings->EndPos) return;
  _levelLength = settings->EndPos->Position().x - game->MachineStartPos().x;
}

void UIController::ShowLevelNumber() {
  Show(_levelNumberText, fmt::format("{}", StoredLevelNumber()));
}

}  // namespace game
