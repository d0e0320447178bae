#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/tween.h"

namespace engine::testing {

// A world stepped at a fixed frame time, with a log the callbacks write into.
class TweenTest : public ::testing::Test {
 protected:
  World world;
  TweenSystem& system = world.GetSystem<TweenSystem>();
  std::vector<std::string> log;

  void Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }
  // A callback that appends what to the log.
  std::function<void()> Note(std::string what) {
    return [this, what = std::move(what)] { log.push_back(what); };
  }
  // Log entries joined by spaces.
  [[nodiscard]] std::string Joined() const {
    std::string joined;
    for (const std::string& entry : log) {
      if (!joined.empty()) joined += ' ';
      joined += entry;
    }
    return joined;
  }
  [[nodiscard]] float Now() const { return world.GetTime().Elapsed(); }
};

// A float that a getter/setter tween can animate.
struct Box {
  float value = 0.0f;
  auto Get() {
    return [this] { return value; };
  }
  auto Set() {
    return [this](float v) { value = v; };
  }
};

}  // namespace engine::testing
