// The UI's input step: it reads the pointer from the world's input system and marks the
// presses that begin on a button, so the game's components can tell them from taps.

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "ui_test_support.h"

namespace engine::test {
namespace {

// What a game component sees of the pointer in its Update, one entry per frame.
class PointerProbe final : public Component {
 public:
  struct Seen {
    bool down, held, up, takenByUi;
    // Lets a test compare the whole recorded sequence with a list of expected frames in one check.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // Runs once per world step, so entry 0 is the first frame. It already sees that frame's pointer
  // state and the UI's mark on it.
  void Update() override {
    const InputSystem& input = InputSystem::Of(GetWorld());
    seen.push_back(
        {input.PointerDown(), input.PointerHeld(), input.PointerUp(), input.PointerTakenByUi()});
  }
};

class UiInputTest : public UiTest {
 protected:
  // The base SetUp must run first because AddRect hangs the button under the canvas it creates.
  void SetUp() override {
    UiTest::SetUp();
    // The input system takes ownership of the feed; the fixture keeps a plain pointer to go on
    // scripting it.
    feed = &InputSystem::Of(world).SetFeed(std::make_unique<ScriptedInputFeed>());
    Node& button = AddRect("Restart", {0, 0}, {200, 200});  // screen pixels 220..320 x 430..530
    button.AddComponent<Image>();
    button.AddComponent<Button>().onClick.Add([this] { ++clicks; });
    probe = &world.CreateNode("Probe").AddComponent<PointerProbe>();
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
  }

  // The centre of the button; kAway lies in a corner well outside it.
  static constexpr Vec2 kOnButton{270, 480};
  static constexpr Vec2 kAway{20, 20};
  ScriptedInputFeed* feed = nullptr;
  PointerProbe* probe = nullptr;
  int clicks = 0;
};

using Seen = PointerProbe::Seen;

TEST_F(UiInputTest, PressOnAButtonIsTheUisFromDownToUp) {
  // Script frames count from 1. The press is down and held in frame 1, only held in frame 2, and
  // up but no longer held in frame 3. Frame 4 shows that the UI's mark is gone once the press is
  // over.
  feed->Press(1, kOnButton).Release(3);
  Steps(4);
  EXPECT_EQ(probe->seen, (std::vector<Seen>{{true, true, false, true},
                                            {false, true, false, true},
                                            {false, false, true, true},
                                            {false, false, false, false}}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, PressElsewhereIsTheGamesTap) {
  feed->Press(1, kAway).Release(2);
  Steps(2);
  EXPECT_EQ(probe->seen,
            (std::vector<Seen>{{true, true, false, false}, {false, false, true, false}}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiInputTest, TapWithinOneFrameOnAButtonClicksAndIsTheUis) {
  // A length of 0 puts press and release in the same frame: down and up are both set, while held
  // is already false.
  feed->Tap(1, kOnButton, 0);
  Steps(2);
  EXPECT_EQ(probe->seen,
            (std::vector<Seen>{{true, false, true, true}, {false, false, false, false}}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, PressThatBeganOnAButtonStaysTheUisWhenItMovesAway) {
  feed->Press(1, kOnButton).MoveTo(2, kAway).Release(3);
  Steps(3);
  // Guards the indexing below, which would read past the end if fewer frames had been recorded.
  ASSERT_EQ(probe->seen.size(), 3u);
  EXPECT_TRUE(probe->seen[1].takenByUi);
  EXPECT_TRUE(probe->seen[2].takenByUi) << "released away from the button";
  EXPECT_EQ(clicks, 0) << "a click needs the release over the button";
}

// The mark is decided where the press begins. From frame 2 the pointer is over the button, and the
// release happens there too, yet the press stays the game's and does not click.
TEST_F(UiInputTest, PressElsewhereDoesNotBecomeTheUisWhenItMovesOntoAButton) {
  feed->Press(1, kAway).MoveTo(2, kOnButton).Release(3);
  Steps(3);
  for (const Seen& frame : probe->seen) EXPECT_FALSE(frame.takenByUi);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace engine::test
