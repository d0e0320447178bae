// The per-world input system: one stable pointer and key state per frame,
// taken from its feed in the input phase.

#include "engine/input/input_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input_feed.h"

namespace engine {
namespace {

// What one frame's Update saw of the primary pointer.
struct Seen {
  bool down;
  // Tells whether the pointer is pressed when the frame's input has been taken in. A press and
  // release in the same frame leaves this false while down and up are both true.
  bool held;
  bool up;
  // Keeps its last value after a release.
  Vec2 position;
  // Lets whole lists of frames be compared in one EXPECT_EQ, member by member.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument lookup and prints a readable state when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{down " << seen.down << ", held " << seen.held << ", up " << seen.up << ", at ("
             << seen.position.x << ", " << seen.position.y << ")}";
}

// Reads the pointer in every callback of the frame; all of them must agree.
class PointerReader : public Component {
 public:
  void FixedUpdate() override { Check("FixedUpdate"); }
  void Update() override {
    Check("Update");
    // Recorded in Update alone, so the list grows by one entry per Step; FixedUpdate runs by
    // elapsed time instead.
    frames.push_back(Read());
  }
  void LateUpdate() override { Check("LateUpdate"); }

  // Without an argument the pointer queries ask about button 0.
  Seen Read() const {
    const InputSystem& input = InputSystem::Of(GetWorld());
    return {input.PointerDown(), input.PointerHeld(), input.PointerUp(), input.PointerPosition()};
  }
  // The first callback in a frame stores what it read, and later ones in that frame are compared
  // with it. With one fixed step per frame, FixedUpdate stores, then Update and LateUpdate
  // compare.
  void Check(const char* where) {
    if (GetTime().FrameCount() == frameOfFirst) {
      EXPECT_EQ(Read(), first) << where << " saw another state than earlier in the frame";
    } else {
      frameOfFirst = GetTime().FrameCount();
      first = Read();
    }
  }

  std::vector<Seen> frames;
  // Below the frame counts, so the very first call takes the storing branch.
  int64_t frameOfFirst = -1;
  Seen first{};
};

class InputSystemTest : public ::testing::Test {
 protected:
  // Members are initialized in the order they are declared, so world exists before the feed is
  // given to it and the reader is added. Moving world below the references would break this.
  InputSystemTest()
      : feed(InputSystem::Of(world).SetFeed(std::make_unique<ScriptedInputFeed>())),
        reader(world.CreateNode("reader").AddComponent<PointerReader>()) {}

  // Returns everything recorded since the test began, not just the frames of this call.
  std::vector<Seen> Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(Time::kFixedDelta);  // one fixed step each
    return reader.frames;
  }

  World world;
  // A reference to the feed the input system took over, kept so that tests can add changes to it.
  ScriptedInputFeed& feed;
  PointerReader& reader;
};

TEST_F(InputSystemTest, PressDragAndReleaseOverFourFrames) {
  // The first argument is the frame, counted from 1. Release gives no position, so frame 4 still
  // reports {110, 230}; the fifth frame shows that the up edge lasts one frame.
  feed.Press(1, {100, 200}).MoveTo(2, {110, 200}).MoveTo(3, {110, 230}).Release(4);
  EXPECT_EQ(Run(5), (std::vector<Seen>{
                        {true, true, false, {100, 200}},
                        {false, true, false, {110, 200}},
                        {false, true, false, {110, 230}},
                        {false, false, true, {110, 230}},
                        {false, false, false, {110, 230}},
                    }));
}

TEST_F(InputSystemTest, PressAndReleaseWithinOneFrameIsDownAndUpWithoutHeld) {
  // A hold of 0 frames puts the press and the release in frame 2.
  feed.Tap(2, {5, 6}, 0);
  EXPECT_EQ(Run(3), (std::vector<Seen>{
                        {false, false, false, {0, 0}},
                        {true, false, true, {5, 6}},
                        {false, false, false, {5, 6}},
                    }));
}

TEST_F(InputSystemTest, ReleaseAndPressAgainWithinOneFrameIsAllThree) {
  // Within frame 2 the release comes first, so the frame ends pressed: up, down and held are all
  // true.
  feed.Press(1, {1, 1}).Release(2).Press(2, {2, 2}).Release(3);
  auto frames = Run(3);
  EXPECT_EQ(frames[1], (Seen{true, true, true, {2, 2}}));
  EXPECT_EQ(frames[2], (Seen{false, false, true, {2, 2}}));
}

TEST_F(InputSystemTest, RepeatedPressesAndStrayReleasesMakeNoEdges) {
  // The release in frame 1 has nothing to lift, the press in frame 3 finds the button held, and
  // the release in frame 5 finds it up already. Just frames 2 and 4 change anything.
  feed.Release(1).Press(2, {0, 0}).Press(3, {0, 0}).Release(4).Release(5);
  EXPECT_EQ(Run(5), (std::vector<Seen>{
                        {false, false, false, {0, 0}},
                        {true, true, false, {0, 0}},
                        {false, true, false, {0, 0}},
                        {false, false, true, {0, 0}},
                        {false, false, false, {0, 0}},
                    }));
}

TEST_F(InputSystemTest, EachButtonHasItsOwnState) {
  // The last argument is the button, here 1 in both calls.
  feed.Press(1, {3, 4}, 1).Release(2, 1);
  Run(1);
  auto& input = InputSystem::Of(world);
  EXPECT_TRUE(input.PointerDown(1));
  EXPECT_FALSE(input.PointerDown(0));
  EXPECT_EQ(input.PointerPosition(), Vec2(3, 4)) << "every button moves the one pointer";
  EXPECT_FALSE(input.PointerDown(7)) << "a button the feed does not know is never pressed";
  Run(1);
  EXPECT_TRUE(input.PointerUp(1));
}

TEST_F(InputSystemTest, ArrowKeysReportTheirOwnEdges) {
  feed.KeyPress(1, Key::UpArrow).KeyRelease(3, Key::UpArrow);
  // Down and up in the same frame: row 2 below expects both edges and no held.
  feed.KeyPress(2, Key::DownArrow).KeyRelease(2, Key::DownArrow);
  auto& input = InputSystem::Of(world);
  struct Expected {
    // The first word names the arrow key, the second the edge or state, so upUp is the up arrow's
    // release.
    bool upDown, upHeld, upUp, downDown, downHeld, downUp;
  };
  const Expected frames[] = {
      {true, true, false, false, false, false},
      {false, true, false, true, false, true},
      {false, false, true, false, false, false},
  };
  for (const Expected& e : frames) {
    world.Step(0.02f);
    // Names the frame in a failure, as the same checks run for every row.
    SCOPED_TRACE("frame " + std::to_string(world.GetTime().FrameCount()));
    EXPECT_EQ(input.KeyDown(Key::UpArrow), e.upDown);
    EXPECT_EQ(input.KeyHeld(Key::UpArrow), e.upHeld);
    EXPECT_EQ(input.KeyUp(Key::UpArrow), e.upUp);
    EXPECT_EQ(input.KeyDown(Key::DownArrow), e.downDown);
    EXPECT_EQ(input.KeyHeld(Key::DownArrow), e.downHeld);
    EXPECT_EQ(input.KeyUp(Key::DownArrow), e.downUp);
    EXPECT_FALSE(input.KeyHeld(Key::LeftArrow));
  }
}

TEST_F(InputSystemTest, ANewFeedKeepsTheMultiTouchSettingAndCountsFromTheNextFrame) {
  auto& input = InputSystem::Of(world);
  // Set while the old feed is in place, to see whether the setting carries over.
  input.SetMultiTouchEnabled(false);
  // From here on the test adds changes to next; the fixture's feed still names the one replaced.
  auto& next = input.SetFeed(std::make_unique<ScriptedInputFeed>());
  EXPECT_FALSE(input.MultiTouchEnabled());
  EXPECT_EQ(&input.Feed(), &next);
  next.Press(1, {9, 9});
  world.Step(0.02f);
  EXPECT_TRUE(input.PointerDown());
  EXPECT_EQ(next.Frame(), 1) << "the feed's first frame is the first one after it was given";
}

TEST(InputSystemCurrentTest, CurrentIsTheWorldThatStepsElseTheLastOneThatDid) {
  World a;
  World b;
  InputSystem& inputA = InputSystem::Of(a);
  InputSystem& inputB = InputSystem::Of(b);
  // Nothing has stepped yet, so the order of creation decides.
  EXPECT_EQ(InputSystem::Current(), &inputB) << "made last";
  a.Step(0.02f);
  // Read after Step has returned: the world stays current until another one steps.
  EXPECT_EQ(InputSystem::Current(), &inputA);
  b.Step(0.02f);
  EXPECT_EQ(InputSystem::Current(), &inputB);
}

// Queries need no feed: buttons read as up, the pointer rests at the origin and there are no
// touches, while multi-touch starts switched on.
TEST(InputSystemDefaultTest, AWorldWithoutAFeedHasNothingPressed) {
  World world;
  world.Step(0.02f);
  const InputSystem& input = InputSystem::Of(world);
  EXPECT_FALSE(input.PointerDown());
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), Vec2(0, 0));
  EXPECT_EQ(input.TouchCount(), 0u);
  EXPECT_TRUE(input.MultiTouchEnabled());
}

}  // namespace
}  // namespace engine
