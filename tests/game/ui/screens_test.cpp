/*
 * Switches a win screen and a lose screen on and off and follows what each showing plays: fades,
 * an unfolding banner, a pulsing title and a button wired to the screen's own event. Switching a
 * node on starts its timeline and adds the click handler; switching it off stops the tweens and
 * removes the handler. Time moves only when a test steps the world, so the checks fall at known
 * points of the timeline. Several tests show a screen more than once, because leftovers from one
 * showing would appear in the next.
 */
#include <gtest/gtest.h>

#include "engine/fx/particle_system.h"
#include "game/ui/lose_screen.h"
#include "game/ui/win_screen.h"
#include "screen_test_support.h"

namespace game::test {
namespace {

// A win and a lose screen built as content builds them, both switched off.
class ScreensTest : public ScreenTest {
 protected:
  // Both screens start inactive, so nothing plays until a test switches them on. The alphas of
  // 0.7, 0.4 and 0.25 differ from both clear and opaque, which lets the tests tell a group that is
  // reset on showing from one that fades from where it stands.
  ScreensTest() {
    win = &Build(R"({"name": "Win", "active": false, "components": [
        {"type": "RectTransform"},
        {"type": "WinScreen", "fields": {"_winParticle": "Particles", "_winBg": "Banner",
          "_winText": "Banner/Title", "_tapToContinueText": "Prompt",
          "_continueButton": "Continue", "_unlockLocation": "Unlock"}}],
      "children": [
        {"name": "Particles", "components": [{"type": "ParticleSystem",
                                              "fields": {"playOnAwake": false}}]},
        {"name": "Banner", "components": [{"type": "RectTransform"}, {"type": "Image"}],
         "children": [{"name": "Title", "components": [{"type": "RectTransform"},
                                                       {"type": "Text"}]}]},
        {"name": "Prompt", "components": [{"type": "RectTransform"},
                                          {"type": "CanvasGroup", "fields": {"alpha": 0.7}}]},
        {"name": "Continue", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                            {"type": "Button"}]},
        {"name": "Unlock", "components": [{"type": "RectTransform"},
                                          {"type": "CanvasGroup", "fields": {"alpha": 0.4}}]}]})");
    lose = &Build(R"({"name": "Lose", "active": false, "components": [
        {"type": "RectTransform"},
        {"type": "LoseScreen", "fields": {"_winBg": "Banner", "_winText": "Banner/Title",
          "_tapToRestartText": "Prompt", "_bg": "Dim", "_restartButton": "Restart"}}],
      "children": [
        {"name": "Dim", "components": [{"type": "RectTransform"},
                                       {"type": "CanvasGroup", "fields": {"alpha": 0.25}}]},
        {"name": "Banner", "components": [{"type": "RectTransform"}],
         "children": [{"name": "Title", "components": [{"type": "RectTransform"},
                                                       {"type": "Text"}]}]},
        {"name": "Prompt", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}]},
        {"name": "Restart", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                           {"type": "Button"}]}]})");
    winScreen = win->GetComponent<WinScreen>();
    loseScreen = lose->GetComponent<LoseScreen>();
    // These listen to the screens' own events, not to the buttons, so the counters rise only if
    // the screen passes the click on.
    winScreen->onContinueClick.Add([this] { ++continues; });
    loseScreen->onRestartClick.Add([this] { ++restarts; });
  }

  static float Alpha(engine::Node& screen, const char* path) {
    // The path has to lead to a node that carries a CanvasGroup; the result isn't checked for
    // null.
    return screen.Find(path)->GetComponent<engine::CanvasGroup>()->Alpha();
  }
  static engine::Vec3 Scale(engine::Node& screen, const char* path) {
    return screen.Find(path)->LocalScale();
  }
  static engine::Button& ButtonOf(engine::Node& screen, const char* path) {
    return *screen.Find(path)->GetComponent<engine::Button>();
  }

  engine::Node* win = nullptr;
  engine::Node* lose = nullptr;
  WinScreen* winScreen = nullptr;
  LoseScreen* loseScreen = nullptr;
  int continues = 0;
  int restarts = 0;
};

void ExpectScale(const engine::Vec3& actual, const engine::Vec3& expected, const char* when) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << when;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << when;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << when;
}

TEST_F(ScreensTest, TheWinScreenAppearsOnItsTimeline) {
  // Twice in a row: every appearance starts again from the first step.
  for (int showing = 0; showing < 2; ++showing) {
    win->SetActive(true);
    EXPECT_TRUE(win->Find("Particles")->GetComponent<engine::ParticleSystem>()->IsPlaying());
    // No frame has run yet: switching on has to set the hidden state itself, or the first picture
    // would show the old one. On the second showing this also undoes the opaque prompt left by the
    // first.
    EXPECT_FLOAT_EQ(Alpha(*win, "Prompt"), 0.0f);
    ExpectScale(Scale(*win, "Banner"), {1, 0, 1}, "banner folded");
    ExpectScale(Scale(*win, "Banner/Title"), {0, 0, 0}, "title hidden");
    Run(0.25f);
    EXPECT_GT(Alpha(*win, "Prompt"), 0.0f);
    EXPECT_LT(Alpha(*win, "Prompt"), 1.0f);
    ExpectScale(Scale(*win, "Banner"), {1, 0, 1}, "banner waits 0.3 s");
    Run(0.25f);
    EXPECT_FLOAT_EQ(Alpha(*win, "Prompt"), 1.0f);
    Run(0.375f);  // 0.875: unfolded at 0.8, the title grows from 0.8 to 1.3
    ExpectScale(Scale(*win, "Banner"), {1, 1, 1}, "banner unfolded");
    EXPECT_GT(Scale(*win, "Banner/Title").x, 0.0f);
    Run(0.5f);  // 1.375: past its peak of 1.2, shrinking to 1 until 1.8
    // The title rises to 1.2 at 1.3 s, falls to 1 at 1.8 s and rises again until 2.3 s. Checks
    // between those points use bounds, because the 1/8 s frames don't land on the turns.
    EXPECT_LT(Scale(*win, "Banner/Title").x, 1.2f);
    EXPECT_GT(Scale(*win, "Banner/Title").x, 1.0f);
    Run(0.5f);  // 1.875: growing again
    const float growing = Scale(*win, "Banner/Title").x;
    EXPECT_LT(growing, 1.2f);
    // Showing the screen doesn't reset this notice: the first time it waits at its built 0.4, the
    // second at the 1.0 where the first fade ended.
    EXPECT_FLOAT_EQ(Alpha(*win, "Unlock"), showing == 0 ? 0.4f : 1.0f);
    Run(0.25f);  // 2.125: the notice fades from 2.0 to 2.15
    // The bound is 0.99 on the second showing because the notice is already opaque and can't rise.
    EXPECT_GT(Alpha(*win, "Unlock"), showing == 0 ? 0.4f : 0.99f);
    Run(0.125f);
    EXPECT_FLOAT_EQ(Alpha(*win, "Unlock"), 1.0f);
    EXPECT_GT(Scale(*win, "Banner/Title").x, growing);
    win->SetActive(false);
  }
}

TEST_F(ScreensTest, ATitleReachesEachEndOfItsPulse) {
  win->SetActive(true);
  int at = 0;  // hundredths of a second; steps of 0.05 s land on 1.3, 1.8, 2.3
  // Counting whole hundredths keeps rounding errors out of the loop condition. Run isn't used here
  // because its 1/8 s frames would pass over 1.3 s.
  auto runTo = [&](int hundredths) {
    for (; at < hundredths; at += 5) world.Step(0.05f);
  };
  const float title[] = {1.2f, 1.0f, 1.2f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    // The stops are 130, 180, 230 and 280, each a multiple of the step of 5, so they are met
    // exactly and the title is read at its turning points.
    runTo(130 + 50 * i);
    EXPECT_NEAR(Scale(*win, "Banner/Title").x, title[i], 1e-3f) << 1.3f + 0.5f * i;
  }
}

TEST_F(ScreensTest, ASwitchedOffScreenAnimatesNothing) {
  win->SetActive(true);
  lose->SetActive(true);
  // By 1.5 s the title is in its pulse, which has no end of its own within this test, so only
  // switching off can have stopped it.
  Run(1.5f);
  win->SetActive(false);
  lose->SetActive(false);
  const engine::Vec3 title = Scale(*win, "Banner/Title");
  Run(1.0f);
  ExpectScale(Scale(*win, "Banner/Title"), title, "pulse stopped");
  // The count covers the whole world, so it also shows that the lose screen left no tween behind.
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(ScreensTest, EachShowingCarriesOneClickHandler) {
  for (int showing = 0; showing < 3; ++showing) {
    win->SetActive(true);
    lose->SetActive(true);
    EXPECT_EQ(ButtonOf(*win, "Continue").onClick.Count(), 1u);
    EXPECT_EQ(ButtonOf(*lose, "Restart").onClick.Count(), 1u);
    ButtonOf(*win, "Continue").Click();
    ButtonOf(*lose, "Restart").Click();
    // With a handler left over from an earlier showing, one click would count more than once and
    // the totals would run ahead of 1, 2, 3.
    EXPECT_EQ(continues, showing + 1);
    EXPECT_EQ(restarts, showing + 1);
    win->SetActive(false);
    lose->SetActive(false);
    // The handler has to go when the screen does, since the next showing adds one again.
    EXPECT_EQ(ButtonOf(*win, "Continue").onClick.Count(), 0u);
    EXPECT_EQ(ButtonOf(*lose, "Restart").onClick.Count(), 0u);
  }
}

TEST_F(ScreensTest, TheLoseScreenDimsFromWhereItIsAndThePromptAlwaysStartsHidden) {
  lose->SetActive(true);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Dim"), 0.25f);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Prompt"), 0.0f);
  Run(0.25f);
  // Half of the 0.5 s fade covers half of what is left: 0.25 + 0.75 * 0.5 = 0.625. A fade that
  // started from clear would give 0.5.
  EXPECT_NEAR(Alpha(*lose, "Dim"), 0.625f, 1e-5f);  // linear from 0.25 to 1 over 0.5 s
  Run(0.25f);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Dim"), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Prompt"), 1.0f);
  lose->SetActive(false);
  // Already opaque: no flash back to clear; the prompt starts over.
  lose->SetActive(true);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Dim"), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Prompt"), 0.0f);
  // One frame into the second showing, a dimming that started again from clear or from 0.25 would
  // be visible here.
  Run(0.125f);
  EXPECT_FLOAT_EQ(Alpha(*lose, "Dim"), 1.0f);
  // This makes 0.5 s since the second showing. The banner starts at 0.3 s, so it is 0.4 of the way
  // through its time, and (1 - cos(0.4 * pi)) / 2 = 0.3454915.
  Run(0.375f);
  // In-out sine, 0.2 s into the banner's 0.5 s.
  ExpectScale(Scale(*lose, "Banner"), {1, 0.3454915f, 1}, "unfolding at 0.5 s");
}

}  // namespace
}  // namespace game::test
