/*
 * Drives counter and typing tweens through a Label, whose getter and setter closures they read and
 * write. Each test makes the tween, steps the world by fixed frame times, then compares the final
 * text or the full list of strings written. The closures hold the Label's address, so a tween must
 * be finished before its Label goes out of scope.
 */
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using TextTweens = TweenTest;

// A text label as a getter and a setter.
struct Label {
  std::string text;
  // One entry per setter call, repeats included, so a frame that writes the same text again still
  // shows.
  std::vector<std::string> shown;
  auto Get() {
    return [this] { return text; };
  }
  auto Set() {
    return [this](const std::string& t) {
      text = t;
      shown.push_back(t);
    };
  }
};

TEST_F(TextTweens, CounterWritesThousandsWithCommasWhateverTheLocale) {
  struct Case {
    int to;
    bool thousands;
    const char* expected;
  };
  const Case cases[] = {
      {1234, true, "1,234"}, {1234567, true, "1,234,567"}, {999, true, "999"},
      {1000, true, "1,000"}, {-1234, true, "-1,234"},      {1234567, false, "1234567"},
      {0, true, "0"},
  };
  for (const Case& c : cases) {
    Label label;
    Tweens::Counter(label.Set(), 0, c.to, 0.0f, c.thousands);
    world.Step(0.1f);
    EXPECT_EQ(label.text, c.expected);
  }
}

TEST_F(TextTweens, CounterRoundsHalvesToEven) {
  Label label;
  // The value grows by 0.5 a frame, and 0.125 is exact in binary, so the halves are true ties.
  Tweens::Counter(label.Set(), 0, 4, 1.0f).SetEase(Ease::Linear);
  Frames(8, 0.125f);
  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
  EXPECT_EQ(label.shown, (std::vector<std::string>{"0", "1", "2", "2", "2", "3", "4", "4"}));
}

TEST_F(TextTweens, CounterFromAGivenStart) {
  Label label;
  Tweens::Counter(label.Set(), 1000, 998, 0.5f).SetEase(Ease::Linear);
  world.Step(0.25f);
  EXPECT_EQ(label.text, "999");
  world.Step(0.25f);
  EXPECT_EQ(label.text, "998");
}

TEST_F(TextTweens, TypingShowsOnlyWholeTagsAndClosesThem) {
  Label label;
  Tweens::Typing(label.Get(), label.Set(), "<color=#FF0000FF>x3</color>", 1.0f)
      .SetEase(Ease::Linear);
  Frames(4, 0.25f);
  // Two visible characters: 0.5 rounds to 0 (half to even), then 1, 1.5 -> 2, 2.
  EXPECT_EQ(label.shown, (std::vector<std::string>{"", "<color=#FF0000FF>x</color>",
                                                   "<color=#FF0000FF>x3</color>",
                                                   "<color=#FF0000FF>x3</color>"}));
}

TEST_F(TextTweens, TypingShowsTheRestOfTheOldTextBehind) {
  Label label;
  label.text = "51";
  // One character per frame: the typed part replaces as many old characters, so "+" is followed by
  // the "1" of "51".
  Tweens::Typing(label.Get(), label.Set(), "+51", 0.3f).SetEase(Ease::Linear);
  Frames(3, 0.1f);
  EXPECT_EQ(label.shown, (std::vector<std::string>{"+1", "+5", "+51"}));
}

TEST_F(TextTweens, TypingCountsCharactersNotBytesOrTags) {
  Label label;
  // The two escaped bytes are one UTF-8 character, so four characters take one frame each. A tag
  // waits for the character after it, and open tags are closed innermost first.
  Tweens::Typing(label.Get(), label.Set(), "a<b>\xC3\xA9<i>c</i></b>d", 1.0f).SetEase(Ease::Linear);
  Frames(4, 0.25f);
  EXPECT_EQ(label.shown,
            (std::vector<std::string>{"a", "a<b>\xC3\xA9</b>", "a<b>\xC3\xA9<i>c</i></b>",
                                      "a<b>\xC3\xA9<i>c</i></b>d"}));
}

TEST_F(TextTweens, TypingWithoutRichTextCountsTagsAsCharacters) {
  Label label;
  // All eight characters count here, so half the time shows four.
  Tweens::Typing(label.Get(), label.Set(), "<b>x</b>", 1.0f, false).SetEase(Ease::Linear);
  Frames(2, 0.25f);
  EXPECT_EQ(label.text, "<b>x");
}

// The end is the end text, exactly: no tail of a longer old text behind it, and tags
// after the last character kept as written.
TEST_F(TextTweens, TypingEndsExactlyOnTheEndText) {
  struct Case {
    const char* old;
    const char* end;
  };
  const Case cases[] = {
      {"abc", "<color=#FF0000FF>x3</color>"},
      {"a much longer old text", "short"},
      {"old", ""},
      {"12", "ab<b></b>"},
      {"", "new"},
  };
  for (const Case& c : cases) {
    Label label;
    label.text = c.old;
    Tweens::Typing(label.Get(), label.Set(), c.end, 0.5f);
    // Frame 30 reaches 0.5 s; one more leaves room for rounding before the label is destroyed.
    Frames(31, 1.0f / 60.0f);
    EXPECT_EQ(label.text, c.end) << "typing \"" << c.end << "\" over \"" << c.old << "\"";
  }
}

}  // namespace
}  // namespace engine::testing
