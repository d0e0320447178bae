// A finished tween writes its end value itself, bit for bit, for every kind of value
// and every ease; and it finishes on the frame its duration is reached.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using EndValues = TweenTest;

// Rounded to float this is slightly more than 1/60, so 30 frames add up to just over 0.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// Values whose start + (end - start) in float arithmetic misses the end.
struct Values {
  // Floats near 0.8 are spaced four times as widely as those near 0.2, so 0.2f - 1 is rounded, and
  // adding 1 back gives the float just below 0.2f.
  float f = 1.0f;
  // Goes to 1000001, where a fraction short by one millionth would already give the wrong integer.
  int i = 0;
  Vec2 v2{1.0f, 1.0f};
  Vec3 v3{1.0f, 1.0f, 1.0f};
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Color faded{0.5f, 0.5f, 0.5f, 1.0f};
  Quat q = kIdentity;
  float axis = 1.0f;
  float fill = 1.0f;
};

TEST_F(EndValues, EveryKindEndsExactlyOnItsEndValue) {
  // Includes curves that leave the 0 to 1 range on the way, such as OutBack and InElastic, since
  // their last value must be exact too.
  const Ease eases[] = {Ease::OutQuad, Ease::Linear,    Ease::InOutSine, Ease::OutBounce,
                        Ease::OutBack, Ease::InElastic, Ease::InOutCirc, Ease::InOutExpo};
  for (Ease ease : eases) {
    // Fresh for each ease; otherwise the second ease would start on the end values and prove
    // nothing.
    Values v;
    Node& node = world.CreateNode("moved");
    node.SetPosition({1.0f, 1.0f, 1.0f});
    const Vec3 at{0.2f, 0.7f, 0.3f};
    const Vec3 path[] = {{0.3f, 0.1f, 0.0f}, {0.2f, 0.7f, 0.9f}};
    const Quat turned = QuatFromEuler({10.0f, 20.0f, 30.0f});
    const Color tint{0.1f, 0.2f, 0.3f, 0.7f};
    std::vector<Tween> tweens = {
        Tweens::To([&] { return v.f; }, [&](float x) { v.f = x; }, 0.2f, 0.5f),
        Tweens::To([&] { return v.i; }, [&](int x) { v.i = x; }, 1000001, 0.5f),
        Tweens::To([&] { return v.v2; }, [&](Vec2 x) { v.v2 = x; }, Vec2(0.2f, 0.7f), 0.5f),
        Tweens::To([&] { return v.v3; }, [&](Vec3 x) { v.v3 = x; }, at, 0.5f),
        Tweens::To([&] { return v.color; }, [&](Color x) { v.color = x; }, tint, 0.5f),
        Tweens::Alpha([&] { return v.faded; }, [&](Color x) { v.faded = x; }, 0.2f, 0.5f),
        Tweens::To([&] { return v.q; }, [&](Quat x) { v.q = x; }, turned, 0.5f),
        Tweens::Anchored([&] { return v.axis; }, [&](float x) { v.axis = x; }, 0.2f, 0.5f),
        Tweens::Fill([&] { return v.fill; }, [&](float x) { v.fill = x; }, 0.3f, 0.5f),
        Tweens::Path(node, path, 0.5f),
    };
    // Set before the first step, so the whole run uses this ease.
    for (Tween& tween : tweens) tween.SetEase(ease);
    // One frame more than the 30 needed. The tweens hold references to v, so they must be finished
    // before this iteration ends.
    Frames(31, kFrame);
    const std::string name = std::string("ease ") + std::to_string(static_cast<int>(ease));
    // Compared with EXPECT_EQ on purpose: a tolerance would hide the last-bit error this test
    // looks for.
    EXPECT_EQ(v.f, 0.2f) << name;
    EXPECT_EQ(v.i, 1000001) << name;
    EXPECT_EQ(v.v2, Vec2(0.2f, 0.7f)) << name;
    EXPECT_EQ(v.v3, at) << name;
    EXPECT_EQ(v.color, tint) << name;
    EXPECT_EQ(v.faded.a, 0.2f) << name;
    EXPECT_EQ(v.q, turned) << name;
    EXPECT_EQ(v.axis, 0.2f) << name;
    EXPECT_EQ(v.fill, 0.3f) << name;
    EXPECT_EQ(node.Position(), path[1]) << name;
    world.DestroyImmediate(node);
  }
}

TEST_F(EndValues, LoopsEndOnTheirLastCyclesEnd) {
  struct Case {
    LoopType type;
    int loops;
    float expected;  // from 1 towards 0.2
  };
  // An even number of yoyo cycles finishes on the way back, so two loops end on the start value 1.
  const Case cases[] = {
      {LoopType::Restart, 3, 0.2f},
      {LoopType::Yoyo, 3, 0.2f},
      {LoopType::Yoyo, 2, 1.0f},
  };
  for (const Case& c : cases) {
    float value = 1.0f;
    Tweens::To([&] { return value; }, [&](float x) { value = x; }, 0.2f, 0.25f)
        .SetLoops(c.loops, c.type);
    // One second, longer than the longest case of 3 x 0.25 s.
    Frames(60, kFrame);
    EXPECT_EQ(value, c.expected) << "loops " << c.loops;
  }
}

TEST_F(EndValues, CompleteByHandWritesTheEndValue) {
  float value = 1.0f;
  Tween tween = Tweens::To([&] { return value; }, [&](float x) { value = x; }, 0.2f, 0.5f);
  // Puts the tween part of the way, so Complete has to jump from an eased value.
  world.Step(kFrame);
  tween.Complete();
  EXPECT_EQ(value, 0.2f);
}

// The world's clock passes d at frame round(d * 60) for these durations (it adds the
// float frame time, a hair over 1/60, in double); every kind of timing must end there.
TEST_F(EndValues, TweensEndOnTheFrameTheirDurationIsReachedUpToAnHour) {
  // The longest must stay last, because the number of frames to run is taken from the last entry.
  const float durations[] = {0.5f, 1.8f, 2.75f, 4.15f, 61.25f, 3600.0f};
  // kTimings counts the entries before it, and names below must keep the same order.
  enum Timing { ValueTween, DelayedCall, Delay, Sequence, Looped, kTimings };
  const char* names[] = {"value tween", "delayed call", "delay", "sequence", "looped twice"};
  struct Watch {
    float duration;
    Timing timing;
    // Stays -1 if the end callback does not run, which matches no expected frame.
    long endedAt = -1;
  };
  std::vector<Watch> watches;
  // All entries are added before any callback is made: the callbacks keep references to them, and
  // a later push_back could move them.
  for (float d : durations) {
    for (int t = 0; t < kTimings; ++t) watches.push_back({d, static_cast<Timing>(t)});
  }
  long frame = 0;
  float sink = 0.0f;
  for (Watch& w : watches) {
    auto ended = [&frame, &w] { w.endedAt = frame; };
    switch (w.timing) {
      case ValueTween:
        Tweens::Value(0.0f, 1.0f, w.duration, [&sink](float x) { sink = x; }).OnComplete(ended);
        break;
      case DelayedCall:
        Tweens::DelayedCall(w.duration, ended);
        break;
      case Delay:
        // The tween itself takes no time, so the end frame measures the delay alone.
        Tweens::Value(0.0f, 1.0f, 0.0f, [&sink](float x) { sink = x; })
            .SetDelay(w.duration)
            .OnComplete(ended);
        break;
      case Sequence:
        // Halves can fall between frames: 2.75 s is 165 frames, each half 82.5. The time left over
        // from the first must carry into the second, or the end would come late.
        Tweens::Sequence()
            .AppendInterval(w.duration * 0.5f)
            .AppendInterval(w.duration * 0.5f)
            .OnComplete(ended);
        break;
      case Looped:
        Tweens::DelayedCall(w.duration * 0.5f, nullptr).SetLoops(2).OnComplete(ended);
        break;
      case kTimings:
        break;
    }
  }
  // Rounded because 1.8f is a little under 1.8, so 1.8f x 60 falls just short of 108 and would
  // truncate to 107.
  const long last = std::lround(static_cast<double>(durations[std::size(durations) - 1]) * 60.0);
  // Two extra frames let a late end record its frame number.
  while (frame < last + 2) {
    // Counted before the step, so callbacks in the first step see frame 1.
    ++frame;
    world.Step(kFrame);
  }
  for (const Watch& w : watches) {
    const long expected = std::lround(static_cast<double>(w.duration) * 60.0);
    EXPECT_EQ(w.endedAt, expected) << names[w.timing] << " of " << w.duration << " s";
  }
}

}  // namespace
}  // namespace engine::testing
