#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/screen_frame.h"
#include "engine/input/input_feed.h"

union SDL_Event;

namespace engine {

// Input from SDL's events. The window's event loop hands every event to
// Handle between frames; the input system's BeginFrame turns what arrived
// into the next frame's state. The primary pointer is the left mouse button or
// the first finger down on a touch screen (mouse events that SDL makes up from
// touches are ignored, so a finger never counts twice); other mouse buttons
// are buttons 1 (right) and 2 (middle); every finger is also a touch; the
// arrow keys are the keys.
//
// Positions are drawable pixels from the bottom-left corner (y up) of the
// frame the game is drawn in (the window's, see SetFrameAspect), the space of
// the UI canvases and camera screen points. SDL reports window points from the
// top-left, so the feed needs the window's size in points and in pixels (they
// differ on high-density screens): given with SetWindowSize, else asked of the
// event's window; size-changed events keep it current.
//
// The bars beside the frame are not the game's: a button press or a finger
// put down there is dropped, and so is its release. A pointer or finger that
// went down on the frame and moves onto the bars stays on the frame's nearest
// edge, and its release there still counts (no press is left held).
class SdlInputFeed final : public InputFeed {
 public:
  SdlInputFeed() = default;
  // A window whose points are pixels.
  SdlInputFeed(int width, int height) { SetWindowSize(width, height, width, height); }

  // Takes one event; false for events the feed does not use.
  bool Handle(const SDL_Event& event);
  void BeginFrame() override;

  void SetWindowSize(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight);
  [[nodiscard]] int PixelsWidth() const { return _pixelsWidth; }
  [[nodiscard]] int PixelsHeight() const { return _pixelsHeight; }
  // The shape of the frame the window draws the game in (as the window's own); zero sides,
  // the default, take the whole window.
  void SetFrameAspect(FrameAspect aspect);
  [[nodiscard]] const ScreenFrame& Frame() const { return _frame; }

 private:
  // A window point (x right, y down) as window pixels from the bottom-left.
  Vec2 FromPoints(float x, float y, uint32_t windowId);
  // A finger position (0..1 across the window) as window pixels from the bottom-left.
  Vec2 FromFraction(float x, float y, uint32_t windowId);
  bool HandleButton(const SDL_Event& event);
  [[nodiscard]] float PixelsPerPoint() const;
  // Asks SDL for the window's sizes; with force also when they are known already.
  void LearnSize(uint32_t windowId, bool force);
  void HandleFinger(const SDL_Event& event);
  void ReleaseEverything();

  std::vector<InputAction> _pending;
  std::optional<int64_t> _pointerFinger;  // the finger that drives the primary pointer
  std::array<bool, kPointerButtonCount> _pressedOnFrame{};  // held buttons that count
  std::vector<int64_t> _barFingers;                         // fingers put down on the bars
  FrameAspect _aspect{0, 0};
  ScreenFrame _frame;
  int _pointsWidth = 0;
  int _pointsHeight = 0;
  int _pixelsWidth = 0;
  int _pixelsHeight = 0;
};

}  // namespace engine
