#pragma once

#include <vector>

#include "engine/input/input_feed.h"

union SDL_Event;

namespace engine {

// Input from SDL's events. The window's event loop hands every event to
// Handle between frames; the input system's BeginFrame turns what arrived
// into the next frame's state. Mouse buttons and motion drive the pointer
// (SDL reports the first finger of a touch screen as the mouse as well);
// finger events drive the touches; the arrow keys drive the keys. Window
// pixels (y down) become screen positions from the bottom-left (y up), so the
// feed needs the window's size: from the constructor or SetScreenSize, kept up
// to date by the window's size-changed events, else asked of the event's window.
class SdlInputFeed final : public InputFeed {
 public:
  SdlInputFeed() = default;
  SdlInputFeed(int width, int height) { SetScreenSize(width, height); }

  // Takes one event; false for events the feed does not use.
  bool Handle(const SDL_Event& event);
  void BeginFrame() override;

  void SetScreenSize(int width, int height);
  [[nodiscard]] int ScreenWidth() const { return _width; }
  [[nodiscard]] int ScreenHeight() const { return _height; }

 private:
  // A window pixel (x right, y down) as a screen position (y up).
  Vec2 FromWindow(float x, float y, unsigned windowId);
  // A finger position (0..1 across the window) as a screen position.
  Vec2 FromNormalised(float x, float y, unsigned windowId);
  void LearnSize(unsigned windowId);
  void ReleaseEverything();

  std::vector<InputAction> _pending;
  int _width = 0;
  int _height = 0;
};

}  // namespace engine
