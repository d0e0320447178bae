// A finished tween writes its end value itself, bit for bit, for every kind of value
// and every ease; and it finishes on the frame its duration is reached.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

using EndValues = TweenTest;

constexpr float kFrame = 1.0f / 60.0f;

// Values whose start + (end - start) in float arithmetic misses the end.
struct Values {
  float f = 1.0f;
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
  const Ease eases[] = {Ease::OutQuad, Ease::Linear,    Ease::InOutSine, Ease::OutBounce,
                        Ease::OutBack, Ease::InElastic, Ease::InOutCirc, Ease::InOutExpo};
  for (Ease ease : eases) {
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
    for (Tween& tween : tweens) tween.SetEase(ease);
    Frames(31, kFrame);
    const std::string name = std::string("ease ") + std::to_string(static_cast<int>(ease));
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
  const Case cases[] = {
      {LoopType::Restart, 3, 0.2f},
      {LoopType::Yoyo, 3, 0.2f},
      {LoopType::Yoyo, 2, 1.0f},
  };
  for (const Case& c : cases) {
    float value = 1.0f;
    Tweens::To([&] { return value; }, [&](float x) { value = x; }, 0.2f, 0.25f)
        .SetLoops(c.loops, c.type);
    Frames(60, kFrame);
    EXPECT_EQ(value, c.expected) << "loops " << c.loops;
  }
}

TEST_F(EndValues, CompleteByHandWritesTheEndValue) {
  float value = 1.0f;
  Tween tween = Tweens::To([&] { return value; }, [&](float x) { value = x; }, 0.2f, 0.5f);
  world.Step(kFrame);
  tween.Complete();
  EXPECT_EQ(value, 0.2f);
}

}  // namespace
}  // namespace engine::testing
