// The scripted feed on its own: frame numbering, ordering of changes, and the
// touch rules shared by every feed.

#include "engine/input/scripted_input_feed.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Plays scripted input without a world. Changes are filed under a frame number, and each
// BeginFrame moves on by one frame and applies those due, after which the tests read buttons,
// position and touches. The first BeginFrame is frame 1, so changes for a frame have to be added
// before the BeginFrame that reaches it. The TouchTest cases follow fingers through their phases,
// with multi-touch on and off.
TEST(ScriptedInputFeedTest, ChangesApplyOnTheirFrameInTheOrderTheyWereAdded) {
  ScriptedInputFeed feed;
  // Added in the frame order 3, 2, 2, 3, so the feed has to sort by frame while keeping the two
  // changes within each frame as they were added.
  feed.MoveTo(3, {3, 3}).Press(2, {2, 2}).MoveTo(2, {2.5f, 2.5f}).Release(3);
  EXPECT_FALSE(feed.Finished());
  feed.BeginFrame();
  EXPECT_EQ(feed.Frame(), 1);
  EXPECT_FALSE(feed.Button(0).held);
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
  EXPECT_EQ(feed.Position(), Vec2(2.5f, 2.5f)) << "the move added after the press comes after it";
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).up);
  EXPECT_EQ(feed.Position(), Vec2(3, 3))
      << "release without a position stays where the move put it";
  EXPECT_TRUE(feed.Finished());
}

TEST(ScriptedInputFeedTest, AListGivenUpFrontIsSortedByFrameKeepingTheOrderWithinAFrame) {
  using Kind = InputAction::Kind;
  // The release for frame 2 is listed first. In frame 1 the press comes before the move, so the
  // position ends at {7, 0}; an unstable sort could leave it at {1, 0}.
  ScriptedInputFeed feed({
      {2, {Kind::Release, 0, {}, false}},
      {1, {Kind::Press, 0, {1, 0}, true}},
      {1, {Kind::Move, 0, {7, 0}, true}},
  });
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).down);
  EXPECT_EQ(feed.Position(), Vec2(7, 0));
  feed.BeginFrame();
  EXPECT_TRUE(feed.Button(0).up);
}

TEST(ScriptedInputFeedTest, TapHoldsForTheGivenNumberOfFrames) {
  ScriptedInputFeed feed;
  // Pressed in frame 1 and held for two frames, so the release falls in frame 3.
  feed.Tap(1, {4, 4}, 2);
  std::vector<bool> held;
  std::vector<bool> up;
  for (int i = 0; i < 4; ++i) {
    feed.BeginFrame();
    held.push_back(feed.Button(0).held);
    up.push_back(feed.Button(0).up);
  }
  EXPECT_EQ(held, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(up, (std::vector<bool>{false, false, true, false}));
}

TEST(ScriptedInputFeedTest, AFeedAddedToAsItPlaysStaysSmallAndKeepsWhatIsToCome) {
  // Like the autoplay bot: a tap added a frame ahead, for many attempts, with one tap queued
  // far ahead that must survive every drop of what was applied.
  ScriptedInputFeed feed;
  feed.Tap(100'003, {9, 9}, 0);
  int taps = 0;
  for (int64_t frame = 1; frame <= 100'003; ++frame) {
    // Frames 4, 8 and so on up to 100,000 each add a tap for the next frame, 25,000 in all. The
    // last plays in frame 100,001, clear of the one queued for 100,003.
    if (frame % 4 == 0) feed.Tap(frame + 1, {1, 1}, 0);
    feed.BeginFrame();
    // With a hold of 0 the up edge comes in the tap's own frame, so a tap is counted once.
    if (feed.Button(0).up) ++taps;
    // Keeping even one entry per tap already played would pass 600 long before the end. The
    // assertion ends the test at the first such frame.
    ASSERT_LE(feed.Stored(), 600u) << "at frame " << frame;
  }
  EXPECT_EQ(taps, 25'000 + 1);
  EXPECT_EQ(feed.Position(), Vec2(9, 9)) << "the tap queued at the start came last";
  EXPECT_TRUE(feed.Finished());
}

class TouchTest : public ::testing::Test {
 protected:
  void Frame() { feed.BeginFrame(); }
  // Ids come in the feed's own order, so the comparisons check order as well as membership.
  std::vector<int64_t> Fingers() const {
    std::vector<int64_t> ids;
    for (size_t i = 0; i < feed.TouchCount(); ++i) ids.push_back(feed.TouchAt(i).fingerId);
    return ids;
  }
  ScriptedInputFeed feed;
};

TEST_F(TouchTest, AFingerBeginsStaysMovesAndIsReportedEndedForOneFrame) {
  feed.TouchDown(1, 7, {1, 1}).TouchMove(3, 7, {2, 2}).TouchUp(4, 7, {3, 3});
  // Frame 2 has no change for the finger, which makes it Stationary. In frame 4 the lifted finger
  // still counts as a touch, and it is gone in frame 5.
  const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                 TouchPhase::Ended};
  for (TouchPhase phase : expected) {
    Frame();
    ASSERT_EQ(feed.TouchCount(), 1u);
    EXPECT_EQ(feed.TouchAt(0).phase, phase);
  }
  EXPECT_EQ(feed.TouchAt(0).position, Vec2(3, 3));
  Frame();
  EXPECT_EQ(feed.TouchCount(), 0u);
}

TEST_F(TouchTest, WithMultiTouchOnEveryFingerIsFollowed) {
  feed.TouchDown(1, 1, {1, 1}).TouchDown(1, 2, {2, 2}).TouchDown(2, 3, {3, 3});
  Frame();
  Frame();
  EXPECT_EQ(Fingers(), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(TouchTest, WithMultiTouchOffOnlyTheFirstFingerDownCountsUntilItIsLifted) {
  feed.SetMultiTouchEnabled(false);
  // Finger 2 lands in the same frame as finger 1 but second, so its move in frame 2 and its lift
  // in frame 4 must leave no trace.
  feed.TouchDown(1, 1, {1, 1}).TouchDown(1, 2, {2, 2}).TouchMove(2, 2, {5, 5});
  feed.TouchUp(3, 1, {1, 1}).TouchUp(4, 2, {5, 5}).TouchDown(5, 3, {3, 3});
  Frame();
  EXPECT_EQ(Fingers(), (std::vector<int64_t>{1}));
  Frame();
  EXPECT_EQ(Fingers(), (std::vector<int64_t>{1})) << "the second finger's moves are ignored";
  Frame();
  EXPECT_EQ(Fingers(), (std::vector<int64_t>{1}));
  EXPECT_EQ(feed.TouchAt(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_TRUE(Fingers().empty())
      << "a finger that came down beside the first is not taken up later";
  Frame();
  // With no finger being followed, the next one to come down is taken up.
  EXPECT_EQ(Fingers(), (std::vector<int64_t>{3}));
}

TEST_F(TouchTest, SwitchingMultiTouchOffKeepsTheFirstFingerOnly) {
  feed.TouchDown(1, 1, {1, 1}).TouchDown(1, 2, {2, 2});
  Frame();
  feed.SetMultiTouchEnabled(false);
  // No BeginFrame in between: the second finger is dropped at once, not at the next frame.
  EXPECT_EQ(Fingers(), (std::vector<int64_t>{1}));
  EXPECT_FALSE(feed.MultiTouchEnabled());
}

}  // namespace
}  // namespace engine
