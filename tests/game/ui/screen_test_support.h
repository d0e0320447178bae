#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace game::test {

// A world with a canvas, stepped at 1/8 s so that screen timings fall on whole frames.
class ScreenTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.125f;

  // A rectangle node under parent (the canvas when null).
  engine::Node& Rect(const std::string& name, engine::Node* parent = nullptr) {
    engine::Node& node = world.CreateNode(name, parent ? parent : canvasNode);
    node.AddComponent<engine::RectTransform>();
    return node;
  }
  // A copy of the template text under the canvas.
  engine::Node& Build(const std::string& json) {
    auto parsed = engine::Template::Parse(json, "screen.json");
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return engine::Instantiate(world, *parsed.value(), canvasNode);
  }
  // Advances by seconds (a multiple of kFrame).
  void Run(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }

  engine::LogCapture logs;
  engine::World world;
  engine::TweenSystem& tweens = world.GetSystem<engine::TweenSystem>();
  engine::Node* canvasNode = &world.CreateNode("Canvas");
  engine::Canvas& canvas = canvasNode->AddComponent<engine::Canvas>();
};

}  // namespace game::test
