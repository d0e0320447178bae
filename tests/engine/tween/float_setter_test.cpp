// A float tween's update takes a shortcut when nothing but its value can happen this frame.
// Whatever path a tween takes, the values handed to its setter must be the same to the bit:
// each case plays one tween three ways side by side and compares every frame.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

struct PathCase {
  const char* name;
  Ease ease = Ease::OutQuad;
  float overshoot = kDefaultOvershoot;
  float period = kDefaultPeriod;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  float delay = 0.0f;
  bool relative = false;
  bool snapping = false;
  float from = 2.0f;
  float to = 7.5f;
  float duration = 0.5f;
  float dt = 1.0f / 60.0f;
  int frames = 80;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

// What one tween handed to its setter, frame by frame, as bits.
struct Recorder {
  float value = 0.0f;
  std::vector<uint32_t> seen;
  void Take() { seen.push_back(std::bit_cast<uint32_t>(value)); }
};

class FloatSetterPathTest : public TweenTest, public ::testing::WithParamInterface<PathCase> {
 protected:
  template <class Set>
  void Make(Recorder& recorder, Set&& set, bool withCallback) {
    const PathCase& c = GetParam();
    recorder.value = c.from;
    Tween tween =
        Tweens::To([&recorder] { return recorder.value; }, std::forward<Set>(set), c.to, c.duration)
            .SetEase(c.ease, c.overshoot, c.period)
            .SetLoops(c.loops, c.loopType)
            .SetDelay(c.delay)
            .SetRelative(c.relative)
            .SetSnapping(c.snapping);
    // A callback sends every update of this one down the general path.
    if (withCallback) tween.OnUpdate([] {});
  }
};

TEST_P(FloatSetterPathTest, EveryPathHandsTheSetterTheSameValues) {
  Recorder inPlace;
  Recorder stored;
  Recorder general;
  Make(
      inPlace, [&inPlace](float v) { inPlace.value = v; }, false);
  Make(stored, std::function<void(float)>([&stored](float v) { stored.value = v; }), false);
  Make(
      general, [&general](float v) { general.value = v; }, true);
  for (int frame = 0; frame < GetParam().frames; ++frame) {
    world.Step(GetParam().dt);
    inPlace.Take();
    stored.Take();
    general.Take();
  }
  EXPECT_EQ(inPlace.seen, general.seen);
  EXPECT_EQ(stored.seen, general.seen);
  EXPECT_EQ(system.ActiveCount(), GetParam().loops < 0 ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatSetterPathTest,
    ::testing::Values(
        PathCase{"defaults"}, PathCase{.name = "linear", .ease = Ease::Linear},
        PathCase{.name = "in_out_quad", .ease = Ease::InOutQuad},
        PathCase{.name = "back_overshoot", .ease = Ease::InBack, .overshoot = 3.0f},
        PathCase{
            .name = "elastic_period", .ease = Ease::OutElastic, .overshoot = 2.0f, .period = 0.2f},
        PathCase{.name = "flash", .ease = Ease::InFlash, .overshoot = 4.0f},
        PathCase{.name = "yoyo", .loops = 4, .loopType = LoopType::Yoyo, .frames = 150},
        PathCase{
            .name = "incremental", .loops = 3, .loopType = LoopType::Incremental, .frames = 100},
        PathCase{.name = "restart_forever", .loops = -1, .frames = 200},
        PathCase{.name = "delayed", .delay = 0.13f}, PathCase{.name = "relative", .relative = true},
        PathCase{.name = "snapping", .snapping = true, .to = 40.0f},
        PathCase{.name = "several_cycles_a_frame",
                 .loops = 9,
                 .loopType = LoopType::Yoyo,
                 .duration = 0.01f,
                 .dt = 0.035f,
                 .frames = 5},
        PathCase{.name = "zero_length", .duration = 0.0f, .frames = 3}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The shortcut keeps to the owner rule as the general path does: once the owner is gone the
// tween is killed and its setter never runs again.
TEST_F(TweenTest, AnOwnedFloatTweenStopsWithItsOwnerOnEveryPath) {
  Node& owner = world.CreateNode("owner");
  int inPlaceSets = 0;
  int generalSets = 0;
  float value = 0.0f;
  Tweens::To(
      owner, [&value] { return value; }, [&inPlaceSets](float) { ++inPlaceSets; }, 1.0f, 1.0f);
  Tweens::To(
      owner, [&value] { return value; }, [&generalSets](float) { ++generalSets; }, 1.0f, 1.0f)
      .OnUpdate([] {});
  Frames(3, 0.1f);
  EXPECT_EQ(inPlaceSets, 3);
  world.Destroy(owner);
  Frames(3, 0.1f);
  EXPECT_EQ(inPlaceSets, generalSets);
  EXPECT_LT(inPlaceSets, 6);
  EXPECT_EQ(system.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
