#include "game/ui/ui_controller.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/flow/stored_progress.h"

ENGINE_REGISTER_COMPONENT(game::UIController)

namespace game {

void UIController::Reflect(engine::Fields& f) {
  f("startScreen", startScreen);
  f("winScreen", winScreen);
  f("loseScreen", loseScreen);
  f("gemCountText", gemCountText);
  f("clothCountText", clothCountText);
  f("_levelNumberText", _levelNumberText);
}

void UIController::Start() {
  ShowGemBalance();
  ShowLevelNumber();
  SetLevelLength();
}

bool UIController::StartScreenEnabled() const {
  return startScreen && startScreen->ActiveSelf();
}

bool UIController::WinScreenEnabled() const {
  return winScreen && winScreen->ActiveSelf();
}

bool UIController::LoseScreenEnabled() const {
  return loseScreen && loseScreen->ActiveSelf();
}

void UIController::EnableStartScreen(bool value) {
  if (startScreen) startScreen->SetActive(value);
}

void UIController::EnableWinScreen(bool value) {
  if (winScreen) winScreen->SetActive(value);
}

void UIController::EnableLoseScreen(bool value) {
  if (loseScreen) loseScreen->SetActive(value);
}

void UIController::IncreaseClothCounter() {
  ++_clothCollected;
  ShowClothCount();
}

void UIController::DecreaseClothCounter() {
  if (_clothCollected < 1) return;
  --_clothCollected;
  ShowClothCount();
}

void UIController::ShowUpClothCounter() {
  _clothCounterShown = true;
}

void UIController::HideClothCounter() {
  _clothCounterShown = false;
}

void UIController::ChangeGemBalance(int32_t count, bool gameOver) {
  if (!gameOver) {
    Plinth::DataContainer* progress = StoredProgress();
    const int32_t balance = progress ? progress->GemsCount() : 0;
    if (balance + count < 0) {
      engine::Log::Error("Gems count cannot be negative!");
      return;
    }
    if (progress) progress->SetGemsCount(balance + count);
    gemsCollected += count;
  }
  ShowGemBalance();
}

void UIController::ResetLevelUI() {
  _clothCollected = 0;
  gemsCollected = 0;
  ShowClothCount();
  ChangeGemBalance(_earned, true);
  ShowLevelNumber();
  _earned = 0;
}

void UIController::SetLevelLength() {
  GameController* game = GameController::Instance();
  if (!game || !game->LevelController() || !game->LevelController()->CurrentSettings()) return;
  engine::Node* end = game->LevelController()->CurrentSettings()->EndPos.Get();
  if (!end) return;
  _levelLength = end->Position().x - game->MachineStartPos().x;
}

void UIController::ShowGemBalance() {
  Plinth::DataContainer* progress = StoredProgress();
  if (gemCountText) gemCountText->SetText(fmt::format("{}", progress ? progress->GemsCount() : 0));
}

void UIController::ShowLevelNumber() {
  if (_levelNumberText) _levelNumberText->SetText(fmt::format("{}", StoredLevelNumber()));
}

void UIController::ShowClothCount() {
  if (clothCountText) clothCountText->SetText(fmt::format("{}", _clothCollected));
}

}  // namespace game
