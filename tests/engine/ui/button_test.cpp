// Buttons: hit-testing in draw order, clicks, the interactable flag, presses taken by the UI.

#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui_test_support.h"

namespace engine::test {
namespace {

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The canvas is 1080 wide, so its centre is x 540. A button 200 wide at -150 is centred on 390
    // and reaches 100 to each side.
    back = &MakeButton("Back", {-150, 0});  // spans x 290..490 on the canvas
    front = &MakeButton("Front", {0, 0});   // spans x 440..640, drawn later, so on top
    back->onClick.Add([this] { ++backClicks; });
    front->onClick.Add([this] { ++frontClicks; });
  }

  Button& MakeButton(const std::string& name, const Vec2& position) {
    Node& node = AddRect(name, position, {200, 100});
    node.AddComponent<Image>();
    return node.AddComponent<Button>();
  }
  // The three flags after the point are: went down in this frame, is held, went up in this frame.
  // A press sets the first two, a release only the last.
  bool Press(const Vec2& canvasPoint) {
    return ui().HandlePointer({Screen(canvasPoint), true, true, false});
  }
  bool Release(const Vec2& canvasPoint) {
    return ui().HandlePointer({Screen(canvasPoint), false, false, true});
  }
  // Returns what the press reported, not the release, so a test can ask whether the UI took the
  // tap.
  bool Tap(const Vec2& canvasPoint) {
    bool consumed = Press(canvasPoint);
    Release(canvasPoint);
    return consumed;
  }
  UiSystem& ui() { return UiSystem::Of(world); }

  // x 465 lies in both spans, 440..640 and 290..490, while 300 lies only in the back one. y 960 is
  // the middle of the canvas, where both buttons sit.
  static constexpr Vec2 kOverlap{465, 960};
  static constexpr Vec2 kBackOnly{300, 960};
  static constexpr Vec2 kEmpty{900, 300};
  Button* back = nullptr;
  Button* front = nullptr;
  int backClicks = 0;
  int frontClicks = 0;
};

TEST_F(ButtonTest, ClickLandsOnTheTopmostButtonOnly) {
  EXPECT_TRUE(Tap(kOverlap));
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);
  EXPECT_TRUE(Tap(kBackOnly));
  EXPECT_EQ(backClicks, 1);
}

// A click needs press and release on the same button. Ending on another button must not click that
// one either, which is why the sum of both counters is checked.
TEST_F(ButtonTest, ReleaseAwayFromTheButtonIsNoClick) {
  Press(kOverlap);
  EXPECT_TRUE(front->IsPressed());
  Release(kEmpty);
  EXPECT_FALSE(front->IsPressed());
  Press(kOverlap);
  Release(kBackOnly);  // another button: still no click for either
  EXPECT_EQ(frontClicks + backClicks, 0);
}

TEST_F(ButtonTest, PressOnAButtonBelongsToTheUiAndOneElsewhereDoesNot) {
  EXPECT_TRUE(Press(kOverlap));
  EXPECT_TRUE(ui().HandlePointer({Screen(kOverlap), false, true, false})) << "held: still the UI's";
  EXPECT_TRUE(Release(kOverlap)) << "the release of a UI press is the UI's too";
  // The claim ends with the press: the release itself still counted as the UI's, but afterwards
  // nothing is held any more.
  EXPECT_FALSE(ui().PointerConsumed());
  EXPECT_FALSE(Tap(kEmpty));
}

TEST_F(ButtonTest, NonInteractableButtonIsNotClickedButStillTakesThePress) {
  front->SetInteractable(false);
  EXPECT_TRUE(Tap(kOverlap));
  EXPECT_EQ(frontClicks, 0);
  EXPECT_EQ(backClicks, 0) << "the press does not fall through to the button below";
  front->SetInteractable(true);
  Tap(kOverlap);
  EXPECT_EQ(frontClicks, 1);
}

TEST_F(ButtonTest, CanvasGroupSwitchesInteractionForEverythingBelowIt) {
  // As large as the canvas and centred on it, so moving the front button below it leaves the
  // button's rectangle where it was.
  Node& group = AddRect("Group", {0, 0}, {1080, 1920});
  front->GetNode().SetParent(&group, false);
  auto& canvasGroup = group.AddComponent<CanvasGroup>();
  canvasGroup.SetInteractable(false);
  EXPECT_FALSE(front->IsInteractable());
  Tap(kOverlap);
  EXPECT_EQ(frontClicks, 0);

  canvasGroup.SetInteractable(true);
  canvasGroup.SetBlocksRaycasts(false);
  Tap(kOverlap);
  EXPECT_EQ(frontClicks, 0) << "presses pass through a group that does not block them";
  // The total of 1 also covers the first tap: a group that is not interactable still blocks, so
  // that press did not reach the back button.
  EXPECT_EQ(backClicks, 1);
}

TEST_F(ButtonTest, LabelsOnAButtonAreTheButtonAndTransparentGraphicsPassPresses) {
  // The label has no Button of its own. The hit lands on its text and is handed up to the button
  // on the parent.
  Node& label = AddRect("Label", {0, 0}, {200, 100}, &front->GetNode());
  label.AddComponent<Text>().SetText("Go");
  Tap(kOverlap);
  EXPECT_EQ(frontClicks, 1) << "a press on the button's label is a press on the button";

  // Added last and covering the whole canvas, so it is on top of both buttons and would stop each
  // press if it were a raycast target.
  Node& veil = AddRect("Veil", {0, 0}, {1080, 1920});
  veil.AddComponent<Image>().SetRaycastTarget(false);
  Tap(kOverlap);
  EXPECT_EQ(frontClicks, 2);
  veil.GetComponent<Image>()->SetRaycastTarget(true);
  EXPECT_FALSE(Tap(kOverlap)) << "a plain image on top takes the press but is no button";
  EXPECT_EQ(frontClicks, 2);
}

TEST_F(ButtonTest, InactiveOrDisabledButtonsAreNotHit) {
  front->GetNode().SetActive(false);
  Tap(kOverlap);
  EXPECT_EQ(backClicks, 1);
  // The front node is inactive by now, so the back image is what the point hits. With its Button
  // disabled, there is no button left to claim the press.
  back->SetEnabled(false);
  EXPECT_FALSE(Tap(kOverlap)) << "a disabled button is no button; its image is still there";
  EXPECT_EQ(backClicks, 1);
}

// Each state is drawn before the tint is read. Pressed and non-interactable share the same grey,
// and only the alpha, 1 against 0.5, tells them apart.
TEST_F(ButtonTest, StateTintsTheTargetGraphic) {
  Graphic* image = front->TargetGraphic();
  ASSERT_EQ(image, front->GetNode().GetComponent<Image>());
  Press(kOverlap);
  ui().Draw();
  EXPECT_EQ(image->Tint(), (Color{0.78f, 0.78f, 0.78f, 1.0f}));
  Release(kOverlap);
  ui().Draw();
  EXPECT_EQ(image->Tint(), Color::White());
  front->SetInteractable(false);
  ui().Draw();
  EXPECT_EQ(image->Tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f}));
}

TEST_F(ButtonTest, ListenersRunInOrderAndAFailingOneIsLogged) {
  std::vector<int> order;
  front->onClick.Add([&] { order.push_back(1); });
  front->onClick.Add([&] { order.push_back(2); });
  Tap(kOverlap);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  front->onClick.Add([] { throw std::runtime_error("boom"); });
  // The exception has to be caught inside the click. If it came out through Tap, the test would
  // fail before reaching the log check.
  Tap(kOverlap);
  EXPECT_TRUE(logs.ContainsSubstring(LogLevel::Error, "boom"));
}

TEST_F(ButtonTest, ClickLogComponentLogsEveryClick) {
  auto& log = front->GetNode().AddComponent<ButtonClickLog>();
  log.message = "Front clicked";
  Tap(kOverlap);
  Tap(kOverlap);
  // The message is followed by the running count, so the second tap logs "(click 2)".
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Front clicked (click 2)"));
  EXPECT_EQ(log.Clicks(), 2);
}

}  // namespace
}  // namespace engine::test
