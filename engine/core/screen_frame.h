#pragma once

#include "engine/core/math.h"

namespace engine {

// The shape the game is drawn in (width:height); zero on either side fills the whole window.
struct FrameAspect {
  int width = 9;
  int height = 16;
  bool operator==(const FrameAspect&) const = default;
};
// Portrait, as on a phone held upright.
inline constexpr FrameAspect kPortraitAspect{9, 16};

// Where in a window the game is drawn: a rectangle of window pixels from the bottom-left
// corner (y up). The rest of the window is bars. Frame positions, the game's screen space,
// run from (0, 0) at the frame's bottom-left corner to (width, height).
struct ScreenFrame {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const ScreenFrame&) const = default;

  // Whether a window pixel position falls on the frame; its border is the frame's.
  [[nodiscard]] bool Contains(const Vec2& windowPixel) const;
  // A window pixel position in frame coordinates (not clamped).
  [[nodiscard]] Vec2 ToFrame(const Vec2& windowPixel) const;
  // A window pixel position in frame coordinates, moved onto the frame's nearest edge when it
  // lies on the bars.
  [[nodiscard]] Vec2 ToFrameClamped(const Vec2& windowPixel) const;
};

// The largest frame of the aspect that fits a window of windowWidth x windowHeight pixels,
// centred (an odd pixel left over goes to the right or top bar). An empty window gives an
// empty frame; an aspect with a zero side gives the whole window.
[[nodiscard]] ScreenFrame FitFrame(int windowWidth, int windowHeight,
                                   FrameAspect aspect = kPortraitAspect);

}  // namespace engine
