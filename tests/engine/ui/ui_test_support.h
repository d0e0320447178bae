#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

namespace engine::test {

// A world with a canvas on a 540x960 screen (scale 0.5 of the 1080x1920 reference).
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderSystem::Of(world).SetViewportSize(540, 960);
    canvas = &world.CreateNode("Canvas").AddComponent<Canvas>();
  }

  // A rectangle child of parent (the canvas by default), anchored at the parent's centre.
  Node& AddRect(const std::string& name, const Vec2& position, const Vec2& size,
                Node* parent = nullptr) {
    Node& node = world.CreateNode(name, parent ? parent : &canvas->GetNode());
    auto& rect = node.AddComponent<RectTransform>();
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return node;
  }
  // Canvas units to screen pixels (scale 0.5).
  static Vec2 Screen(const Vec2& canvasPoint) { return canvasPoint * 0.5f; }

  LogCapture logs;
  World world;
  Canvas* canvas = nullptr;
};

}  // namespace engine::test
