// The HUD in the game's own scene: counters, the reward panel, slides and the reset.
#include "game/ui/ui_controller.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "engine/core/node.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/progress_bar.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// A locale that groups thousands with dots, as German does; no locale files needed.
struct DotGrouping : std::numpunct<char> {
  char do_thousands_sep() const override { return '.'; }
  // The grouping string holds sizes as byte values, not digits: "\3" means groups of three, the
  // last size repeating, so a stream that used this locale would print 1234 as 1.234.
  std::string do_grouping() const override { return "\3"; }
};

class UIControllerTest : public GameTest {
 protected:
  void Open() {
    OpenGame({"flat"});
    Step(5);
  }
  // Paths start at the HUD's own node, so "Reward/GemsLine" names a grandchild of it.
  engine::Node& Node(const char* path) const {
    engine::Node* node = Hud().GetNode().Find(path);
    EXPECT_NE(node, nullptr) << path;
    return *node;
  }
  std::string TextAt(const char* path) const {
    return Node(path).GetComponent<engine::Text>()->GetText();
  }
  float X(const char* path) const {
    return Node(path).GetComponent<engine::RectTransform>()->AnchoredPosition().x;
  }
  bool ContinueInteractable() const {
    return Node("WinScreen/Continue").GetComponent<engine::Button>()->Interactable();
  }
  // ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper: the
  // calling test runs on.
  void SetHud(const std::string& json) {
    auto read = engine::ReadFieldsFromJson(json, Hud(), "hud");
    ASSERT_TRUE(read.ok()) << read.error();
  }
  // 5 gems picked up, 12 clothes carried, then the panel for x3 and 51.
  void ShowRewardOfFiftyOne() {
    for (int i = 0; i < 5; ++i) Hud().ChangeGemBalance(1);
    for (int i = 0; i < 12; ++i) Hud().IncreaseClothCounter();
    Hud().ShowCongratulationPanel(3, 51);
  }
};

// The steps add up to one clock from the moment the panel opens: 0.5, 1.4, 2.0, 3.5, 5.0, 5.4 and
// 5.6 seconds. Changing one step shifts every later check against the panel's timeline.
TEST_F(UIControllerTest, ThePanelCountsTheRewardUpOnItsTimeline) {
  Open();
  ShowRewardOfFiftyOne();
  EXPECT_FALSE(ContinueInteractable());
  EXPECT_TRUE(Node("Reward").ActiveSelf());
  EXPECT_EQ(Node("Reward/ClothesLine").LocalScale().x, 0.0f);
  StepSeconds(0.5f);
  EXPECT_EQ(TextAt("Reward/GemsLine/Value"), "5");
  EXPECT_NEAR(Node("Reward/GemsLine").LocalScale().x, 1.0f, 1e-5f);
  StepSeconds(0.9f);  // 1.4: the clothes line waits for 1.5
  EXPECT_EQ(Node("Reward/ClothesLine").LocalScale().x, 0.0f);
  StepSeconds(0.6f);  // 2.0
  EXPECT_EQ(TextAt("Reward/ClothesLine/Value"), "12");
  StepSeconds(1.5f);  // 3.5
  EXPECT_EQ(TextAt("Reward/MultiplierLine/Value"), "<color=#FFD23FFF>x3</color>");
  EXPECT_EQ(TextAt("Reward/TotalLine/Value"), "");
  StepSeconds(1.5f);  // 5.0: the total counts over a whole D
  // The total is still counting here, so the test only bounds it strictly between 0 and 51.
  // std::stoi throws on empty text, so this also needs the line to have started.
  const int halfway = std::stoi(TextAt("Reward/TotalLine/Value"));
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 51);
  StepSeconds(0.4f);  // 5.4
  EXPECT_FALSE(ContinueInteractable());
  StepSeconds(0.2f);  // 5.6: "+" typed in 0.05 s after 5.5
  EXPECT_EQ(TextAt("Reward/TotalLine/Value"), "+51");
  EXPECT_TRUE(ContinueInteractable());
  EXPECT_EQ(Hud().Earned(), 51);
}

TEST_F(UIControllerTest, WithNoDurationThePanelCompletesAtOnce) {
  Open();
  // The duration has to be in place before the panel opens, since the next call starts the reward
  // lines.
  SetHud(R"({"_congratulationDuration": 0})");
  ShowRewardOfFiftyOne();
  Step();
  // Continue must be usable after a single frame, while the four lines get four more frames to
  // reach their final text.
  EXPECT_TRUE(ContinueInteractable());
  Step(4);
  EXPECT_EQ(TextAt("Reward/GemsLine/Value"), "5");
  EXPECT_EQ(TextAt("Reward/ClothesLine/Value"), "12");
  EXPECT_EQ(TextAt("Reward/MultiplierLine/Value"), "<color=#FFD23FFF>x3</color>");
  EXPECT_EQ(TextAt("Reward/TotalLine/Value"), "+51");
}

TEST_F(UIControllerTest, TheMultiplierLineCarriesItsColourAsEightHexDigits) {
  struct Case {
    const char* color;
    const char* line;
  };
  // Each channel is scaled to 255 and rounded, alpha last: 0.5 gives 127.5, which becomes 128 or
  // 80 in hex, and 0.25 gives 63.75, which becomes 64 or 40.
  for (const Case& c : {Case{"[1, 0, 0, 1]", "<color=#FF0000FF>x4</color>"},
                        Case{"[0.5, 0.25, 1, 0.5]", "<color=#8040FF80>x4</color>"}}) {
    // Every case opens the game again, so the second colour is not checked against a panel the
    // first one left behind.
    Open();
    SetHud(std::string(R"({"_congratulationDuration": 0, "_multiplierColor": )") + c.color + "}");
    Hud().ShowCongratulationPanel(4, 0);
    Step(5);
    EXPECT_EQ(TextAt("Reward/MultiplierLine/Value"), c.line);
  }
}

TEST_F(UIControllerTest, HidingThePanelMidCountFinishesIt) {
  Open();
  ShowRewardOfFiftyOne();
  // One second is before the clothes line starts at 1.5, so hiding has to fill in the clothes,
  // multiplier and total lines that have not begun, not just stop a running count.
  StepSeconds(1.0f);
  Hud().HideCongratulationPanel();
  EXPECT_FALSE(Node("Reward").ActiveSelf());
  EXPECT_EQ(TextAt("Reward/GemsLine/Value"), "5");
  EXPECT_EQ(TextAt("Reward/ClothesLine/Value"), "12");
  EXPECT_EQ(TextAt("Reward/MultiplierLine/Value"), "<color=#FFD23FFF>x3</color>");
  EXPECT_EQ(TextAt("Reward/TotalLine/Value"), "+51");
  EXPECT_TRUE(ContinueInteractable());
}

TEST_F(UIControllerTest, AGemChangeBelowZeroIsRefused) {
  // Progress is stored before the game opens so that the HUD starts from it; the second value is
  // the gem balance.
  StoreProgress(1, 2, 0);
  Open();
  // 2 - 3 would be -1, so the whole change is dropped: neither the balance nor the collected count
  // moves.
  Hud().ChangeGemBalance(-3);
  EXPECT_TRUE(_log.Contains(engine::LogLevel::Error, "Gems count cannot be negative!"));
  EXPECT_EQ(Progress().GemsCount(), 2);
  EXPECT_EQ(Hud().GemsCollected(), 0);
  StepSeconds(1.0f);
  EXPECT_EQ(TextAt("Gems/Count"), "2");
  // Reaching exactly zero is allowed. The collected count is a net change and may go negative,
  // unlike the balance.
  Hud().ChangeGemBalance(-2);
  EXPECT_EQ(Progress().GemsCount(), 0);
  EXPECT_EQ(Hud().GemsCollected(), -2);
}

TEST_F(UIControllerTest, TheClothCounterStopsAtZero) {
  Open();
  Hud().IncreaseClothCounter();
  Hud().IncreaseClothCounter();
  EXPECT_EQ(Hud().ClothCollected(), 2);
  // Five decreases meet a count of two, so the last three arrive at zero and must leave it there.
  for (int i = 0; i < 5; ++i) {
    Hud().DecreaseClothCounter();
    EXPECT_GE(Hud().ClothCollected(), 0);
    Step(3);
  }
  EXPECT_EQ(Hud().ClothCollected(), 0);
  StepSeconds(0.5f);
  EXPECT_EQ(TextAt("Clothes/Count"), "0");
}

TEST_F(UIControllerTest, TheGemCounterGroupsWithCommasWhateverTheLocale) {
  // The global locale belongs to the whole process, so the old one is kept here and put back after
  // the last check. The new locale owns the facet and deletes it.
  const std::locale before =
      std::locale::global(std::locale(std::locale::classic(), new DotGrouping));
  StoreProgress(1, 1234, 0);
  Open();
  EXPECT_EQ(TextAt("Gems/Count"), "1234");  // the first display has no separator
  // A change of zero leaves the balance at 1234 but makes the counter write its text again, this
  // time with the separator.
  Hud().ChangeGemBalance(0);
  StepSeconds(1.0f);
  EXPECT_EQ(TextAt("Gems/Count"), "1,234");
  Hud().ChangeGemBalance(1000000);
  StepSeconds(1.0f);
  EXPECT_EQ(TextAt("Gems/Count"), "1,001,234");
  std::locale::global(before);
}

TEST_F(UIControllerTest, TheRestartButtonSlidesInOverOneSecond) {
  Open();
  EXPECT_EQ(X("Restart"), -100.0f);
  Hud().EnableStartScreen(false);
  StepSeconds(0.5f);
  // Halfway from -100 to 150 is 25; the tolerance leaves room for where the frame lands.
  EXPECT_NEAR(X("Restart"), 25.0f, 0.5f);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(X("Restart"), 150.0f);
  Hud().EnableStartScreen(true);
  StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(X("Restart"), -100.0f);
}

TEST_F(UIControllerTest, CountersSlideBetweenTheirTwoPlaces) {
  Open();
  EXPECT_FLOAT_EQ(X("Clothes"), 340.0f);
  Hud().ShowUpClothCounter();
  Hud().HideGemCounter();
  // Both slides run at the same time, in opposite directions, and have to be at rest by 0.55
  // seconds.
  StepSeconds(0.55f);
  EXPECT_FLOAT_EQ(X("Clothes"), -30.0f);
  EXPECT_FLOAT_EQ(X("Gems"), 340.0f);
  Hud().HideClothCounter();
  Hud().ShowUpGemCounter();
  StepSeconds(0.55f);
  EXPECT_FLOAT_EQ(X("Clothes"), 340.0f);
  EXPECT_FLOAT_EQ(X("Gems"), -30.0f);
}

TEST_F(UIControllerTest, TheResetCountsAWonRewardIntoTheGemCounter) {
  StoreProgress(3, 100, 0);
  Open();
  ShowRewardOfFiftyOne();  // balance 105 after the pick-ups
  // Six seconds is past the end of the panel's timeline, so the reset meets a finished panel.
  StepSeconds(6.0f);
  // The five picked-up gems are part of the 51 earned: 105 plus the remaining 46 gives 151, which
  // is also 100 + 51.
  Progress().SetGemsCount(151);  // the finish stores the rest of the reward
  Progress().SetLevelNumber(4);
  Hud().ResetLevelUI();
  EXPECT_EQ(Hud().ClothCollected(), 0);
  EXPECT_EQ(Hud().GemsCollected(), 0);
  EXPECT_EQ(Hud().Earned(), 0);
  EXPECT_EQ(TextAt("Clothes/Count"), "0");
  EXPECT_EQ(TextAt("Reward/TotalLine/Value"), "");
  EXPECT_EQ(TextAt("LevelBadge/Number"), "4");
  EXPECT_FALSE(Node("Reward").ActiveSelf());
  // Earned already reads 0, yet the counter must still start from 151 - 51 = 100; one frame may
  // add a few gems, hence the range up to 103.
  Step();  // counts up from balance - 51
  EXPECT_GE(std::stoi(TextAt("Gems/Count")), 100);
  EXPECT_LE(std::stoi(TextAt("Gems/Count")), 103);
  StepSeconds(1.0f);
  EXPECT_EQ(TextAt("Gems/Count"), "151");
  EXPECT_EQ(Progress().GemsCount(), 151);
}

TEST_F(UIControllerTest, TheBarFollowsTheMachineWhilePlaying) {
  Open();
  StartLevel();
  StepSeconds(1.0f);
  // Progress is the distance covered along x from the start position, divided by the level length.
  const float x = Machine().machine->Position().x - Game().MachineStartPos().x;
  auto* bar = Node("Progress").GetComponent<ProgressBar>();
  EXPECT_NEAR(bar->Value(), x / Hud().LevelLength(), 1e-4f);
  EXPECT_GT(bar->Value(), 0.0f);
  Game().Lose();
  // Read right after the loss and compared exactly later: the bar may not move at all once play
  // has ended.
  const float stopped = bar->Value();
  StepSeconds(0.5f);
  EXPECT_EQ(bar->Value(), stopped);
}

}  // namespace
}  // namespace game::test
