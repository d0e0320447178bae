// Tweens of the UI types: each ends on its value, leaves what is not its own alone, dies
// with its object and is found by Tweens::Kill(object).

#include "engine/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui_test_support.h"

namespace engine::test {
namespace {

// Starts tweens on UI components, steps the world at a fixed 60 frames a second and checks what
// the components hold afterwards. Durations translate directly into frame counts, so a tween of
// 0.5 s is due after 30 frames. The tests follow a tween to its end, through the destruction of
// its object halfway, and through a kill by target.
constexpr float kFrame = 1.0f / 60.0f;

class UiTweensTest : public UiTest {
 protected:
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
  }
};

TEST_F(UiTweensTest, EachMakerEndsOnItsValue) {
  Node& panel = AddRect("Panel", {10.0f, 20.0f}, {100.0f, 50.0f});
  auto& rect = *panel.GetComponent<RectTransform>();
  auto& image = panel.AddComponent<Image>();
  auto& group = panel.AddComponent<CanvasGroup>();
  auto& count = AddRect("Count", {0, 0}, {200, 50}).AddComponent<Text>();
  auto& typed = AddRect("Typed", {0, 0}, {200, 50}).AddComponent<Text>();
  // The typing tween has to replace this text, not add to it.
  typed.SetText("old words");
  image.SetFillAmount(1.0f);

  // The last argument turns on snapping to whole numbers, so the end value 100.5 becomes 100.
  UiTweens::AnchoredX(rect, 100.5f, 0.5f, true);
  // Ends after 15 frames, half as long as the X tween, and must keep its value while X goes on
  // writing the same position.
  UiTweens::AnchoredY(rect, -40.0f, 0.25f);  // the two axes do not fight
  UiTweens::Scale(rect, 2.0f, 0.5f);
  UiTweens::Fill(image, 0.25f, 0.5f);
  UiTweens::Alpha(group, 0.0f, 0.5f);
  UiTweens::Alpha(image, 0.5f, 0.5f);
  UiTweens::Counter(count, 0, 1500, 0.5f);
  UiTweens::Typing(typed, "<color=#FF0000FF>x3</color>", 0.5f);
  // Exactly the 0.5 s of the longest tweens. The checks below compare for equality, so each tween
  // has to land on its end value, not merely near it.
  Frames(30);

  EXPECT_EQ(rect.AnchoredPosition(), Vec2(100.0f, -40.0f));  // snapped: halves to even
  EXPECT_EQ(panel.LocalScale(), Vec3(2.0f));
  EXPECT_EQ(image.FillAmount(), 0.25f);
  EXPECT_EQ(group.Alpha(), 0.0f);
  EXPECT_EQ(image.GetColor().a, 0.5f);
  EXPECT_EQ(count.GetText(), "1,500");
  EXPECT_EQ(typed.GetText(), "<color=#FF0000FF>x3</color>");
}

TEST_F(UiTweensTest, ColourTweenEndsOnTheColour) {
  auto& label = AddRect("Label", {0, 0}, {100, 50}).AddComponent<Text>();
  const Color gold{1.0f, 0.8f, 0.1f, 1.0f};
  UiTweens::Color(label, gold, 0.3f);
  Frames(18);
  EXPECT_EQ(label.GetColor(), gold);
}

// One way of starting a tween, run against an object that dies while it is animated.
struct DyingCase {
  const char* name;
  // Adds the animated component to node and starts its tween.
  std::function<Tween(Node& node)> make;
};

class UiTweenObjectDestroyed : public UiTweensTest,
                               public ::testing::WithParamInterface<DyingCase> {};

TEST_P(UiTweenObjectDestroyed, KillsItQuietly) {
  Node& node = AddRect("Animated", {0, 0}, {100, 50});
  std::vector<std::string> log;
  // The callbacks write to a local log by reference; the tween is dead before the log goes out of
  // scope.
  Tween tween =
      GetParam().make(node).OnComplete([&log] { log.emplace_back("complete"); }).OnKill([&log] {
        log.emplace_back("kill");
      });
  // A third of the 30 frames each tween needs, so the node dies with the animation well under way.
  Frames(10);
  world.Destroy(node);
  // Runs past the frame where the tween would have ended, so a late completion would still be
  // written to the log.
  Frames(40);
  EXPECT_EQ(log, std::vector<std::string>{"kill"});
  EXPECT_FALSE(tween.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Makers, UiTweenObjectDestroyed,
    ::testing::Values(
        DyingCase{"AnchoredX",
                  [](Node& n) {
                    return UiTweens::AnchoredX(*n.GetComponent<RectTransform>(), 5.0f, 0.5f);
                  }},
        DyingCase{
            "Scale",
            [](Node& n) { return UiTweens::Scale(*n.GetComponent<RectTransform>(), 3.0f, 0.5f); }},
        DyingCase{"Fill",
                  [](Node& n) { return UiTweens::Fill(n.AddComponent<Image>(), 0.0f, 0.5f); }},
        DyingCase{
            "GroupAlpha",
            [](Node& n) { return UiTweens::Alpha(n.AddComponent<CanvasGroup>(), 0.0f, 0.5f); }},
        DyingCase{"Counter",
                  [](Node& n) { return UiTweens::Counter(n.AddComponent<Text>(), 0, 99, 0.5f); }},
        DyingCase{"Typing",
                  [](Node& n) { return UiTweens::Typing(n.AddComponent<Text>(), "abc", 0.5f); }}),
    [](const ::testing::TestParamInfo<DyingCase>& instance) {
      // The name becomes part of the test name and must be unique among the cases.
      return std::string(instance.param.name);
    });

TEST_F(UiTweensTest, KillByTargetStopsEveryAnimationOfOneLabel) {
  auto& counter = AddRect("Count", {0, 0}, {200, 50}).AddComponent<Text>();
  auto& other = AddRect("Other", {0, 0}, {200, 50}).AddComponent<Text>();
  Tween counting = UiTweens::Counter(counter, 0, 100, 1.0f);
  Tween fading = UiTweens::Alpha(counter, 0.0f, 1.0f);
  Tween untouched = UiTweens::Counter(other, 0, 100, 1.0f);
  Frames(6);
  // Taken before the kill; the label must still show this text a second later, which rules out
  // both further steps and a jump to 100.
  const std::string shown = counter.GetText();
  // Returns how many tweens it stopped: the counter and the fade of this label, but not the tween
  // on the other one.
  EXPECT_EQ(Tweens::Kill(counter), 2);
  EXPECT_FALSE(counting.IsActive());
  EXPECT_FALSE(fading.IsActive());
  // With the 6 frames before it this makes 66, enough for the other label's one-second count to
  // reach 100.
  Frames(60);
  EXPECT_EQ(counter.GetText(), shown);
  EXPECT_EQ(other.GetText(), "100");
  (void)untouched;
}

}  // namespace
}  // namespace engine::test
