/*
 * Drives a progress bar through its public calls and arrow keys and compares two things: the value
 * it reports, which jumps to the target, and the image's fill, which glides there by a tween. The
 * fixture builds the bar from JSON with its image and label as children, and the tests advance
 * time in frames of 1/8 s. Checks made halfway through a glide tell a moving fill from one that
 * jumped, and later ones show that no older glide is still pulling at it.
 */
#include "game/ui/progress_bar.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "screen_test_support.h"

namespace game::test {
namespace {

class ProgressBarTest : public ScreenTest {
 protected:
  ProgressBarTest() {
    // The fill is built at 0.6, a value the bar doesn't have, so the first test can see that the
    // bar itself writes 0 to the image. The bar's fields name its children by path.
    engine::Node& node = Build(R"({"name": "Bar", "components": [
        {"type": "RectTransform"},
        {"type": "ProgressBar", "fields": {"_fillImage": "Fill", "_levelNumberText": "Level"}}],
      "children": [
        {"name": "Fill", "components": [{"type": "RectTransform"},
                                        {"type": "Image", "fields": {"fillAmount": 0.6}}]},
        {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})");
    bar = node.GetComponent<ProgressBar>();
    image = node.Find("Fill")->GetComponent<engine::Image>();
    text = node.Find("Level")->GetComponent<engine::Text>();
  }

  engine::Image* image = nullptr;
  engine::Text* text = nullptr;
  ProgressBar* bar = nullptr;
};

TEST_F(ProgressBarTest, ACreatedBarShowsItsValue) {
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);
  EXPECT_FLOAT_EQ(bar->Value(), 0.0f);
}

TEST_F(ProgressBarTest, ValuesAreClampedAndTheFillGlidesThere) {
  struct Case {
    float start;
    float value;
    float expected;
  };
  for (const Case& c : {Case{0.0f, 1.7f, 1.0f}, Case{0.6f, -3.0f, 0.0f}, Case{0.2f, 0.5f, 0.5f}}) {
    image->SetFillAmount(c.start);
    bar->SetValue(c.value, 0.5f);
    // The value is the clamped target as soon as the call returns, while the fill has yet to move:
    // 1.7 reads as 1 and -3 as 0.
    EXPECT_FLOAT_EQ(bar->Value(), c.expected);
    Run(0.25f);
    const float halfway = image->FillAmount();
    // Only asks that the fill has left the start and not yet reached the end, so the check holds
    // for whatever default ease the bar uses.
    EXPECT_GT(std::abs(halfway - c.start), 0.0f) << c.value;
    EXPECT_GT(std::abs(c.expected - halfway), 0.0f) << c.value;
    Run(0.25f);
    EXPECT_FLOAT_EQ(image->FillAmount(), c.expected) << c.value;
  }
}

TEST_F(ProgressBarTest, ASecondCallKillsTheFirstGlideWhereItStands) {
  bar->SetValue(1.0f, 1.0f, engine::Ease::Linear);
  Run(0.5f);
  const float reached = image->FillAmount();
  EXPECT_NEAR(reached, 0.5f, 1e-5f);
  // Two calls in one frame: only the second moves the fill, from where the first left it.
  bar->SetValue(0.0f, 1.0f, engine::Ease::Linear);
  bar->SetValue(0.9f, 1.0f, engine::Ease::Linear);
  Run(0.5f);
  // The glide restarts from 0.5 towards 0.9, so half its time brings 0.5 + 0.4 * 0.5 = 0.7. A
  // surviving glide to 0 or 1 would pull the fill off that line.
  EXPECT_NEAR(image->FillAmount(), reached + (0.9f - reached) * 0.5f, 1e-5f);
  Run(0.5f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.9f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(ProgressBarTest, SwitchingOffOrOnMidGlideSettlesOnTheTarget) {
  for (bool off : {true, false}) {
    image->SetFillAmount(0.0f);
    // The first pass may leave the bar switched off, and the second needs it on for its glide to
    // start.
    bar->GetNode().SetActive(true);
    bar->SetValue(0.8f, 1.0f);
    Run(0.25f);
    ASSERT_LT(image->FillAmount(), 0.8f);
    bar->GetNode().SetActive(false);
    if (!off) {
      // Set while the bar is off, so switching it on has to show 0.3 at once, not the earlier 0.8
      // or a glide.
      bar->SetValue(0.3f, 1.0f);
      bar->GetNode().SetActive(true);
    }
    EXPECT_FLOAT_EQ(image->FillAmount(), off ? 0.8f : 0.3f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(image->FillAmount(), off ? 0.8f : 0.3f);
  }
}

TEST_F(ProgressBarTest, WritingTheValueSetsItAtOnce) {
  bar->SetValueProperty(0.4f);
  Run(kFrame);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.4f);
}

TEST_F(ProgressBarTest, ArrowKeysNudgeTheValueByATenth) {
  auto& feed =
      engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
  // Keys go down in frames 1, 3 and 5 and up in between, so each press is a new one. The runs
  // below stop right after those frames, at 0.1, 0.2 and 0.1 again.
  feed.KeyPress(1, engine::Key::UpArrow).KeyRelease(2, engine::Key::UpArrow);
  feed.KeyPress(3, engine::Key::UpArrow).KeyRelease(4, engine::Key::UpArrow);
  feed.KeyPress(5, engine::Key::DownArrow).KeyRelease(6, engine::Key::DownArrow);
  Run(kFrame);
  EXPECT_NEAR(bar->Value(), 0.1f, 1e-6f);
  Run(2 * kFrame);
  EXPECT_NEAR(bar->Value(), 0.2f, 1e-6f);
  Run(2 * kFrame);
  EXPECT_NEAR(bar->Value(), 0.1f, 1e-6f);
  Run(1.0f);
  EXPECT_NEAR(image->FillAmount(), 0.1f, 1e-6f);
}

TEST_F(ProgressBarTest, CurrentLevelWritesPlainDigits) {
  // 1234 shows that no thousands separator is put in, and -3 that the sign is kept.
  for (auto [level, expected] : {std::pair{7, "7"}, {1234, "1234"}, {-3, "-3"}}) {
    bar->SetCurrentLevel(level);
    EXPECT_EQ(text->GetText(), expected);
  }
}

}  // namespace
}  // namespace game::test
