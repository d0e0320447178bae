#include "engine/core/screen_frame.h"

#include <algorithm>
#include <cstdint>

namespace engine {

bool ScreenFrame::Contains(const Vec2& windowPixel) const {
  return windowPixel.x >= static_cast<float>(x) && windowPixel.x <= static_cast<float>(x + width) &&
         windowPixel.y >= static_cast<float>(y) && windowPixel.y <= static_cast<float>(y + height);
}

Vec2 ScreenFrame::ToFrame(const Vec2& windowPixel) const {
  return {windowPixel.x - static_cast<float>(x), windowPixel.y - static_cast<float>(y)};
}

Vec2 ScreenFrame::ToFrameClamped(const Vec2& windowPixel) const {
  const Vec2 inFrame = ToFrame(windowPixel);
  return {std::clamp(inFrame.x, 0.0f, static_cast<float>(width)),
          std::clamp(inFrame.y, 0.0f, static_cast<float>(height))};
}

ScreenFrame FitFrame(int windowWidth, int windowHeight, FrameAspect aspect) {
  if (windowWidth <= 0 || windowHeight <= 0) return {};
  if (aspect.width <= 0 || aspect.height <= 0) return {0, 0, windowWidth, windowHeight};
  // Whole numbers throughout (64-bit: a side times an aspect term cannot overflow), rounded
  // to the nearest pixel; the rounded side never passes the window's, since it is the
  // nearest whole number to a value no larger than the window's side.
  const int64_t w = windowWidth;
  const int64_t h = windowHeight;
  ScreenFrame frame;
  if (w * aspect.height >= h * aspect.width) {  // wider than the aspect: bars left and right
    frame.height = windowHeight;
    frame.width = static_cast<int>((2 * h * aspect.width + aspect.height) / (2 * aspect.height));
  } else {  // taller: bars at the top and bottom
    frame.width = windowWidth;
    frame.height = static_cast<int>((2 * w * aspect.height + aspect.width) / (2 * aspect.width));
  }
  frame.width = std::max(frame.width, 1);
  frame.height = std::max(frame.height, 1);
  frame.x = (windowWidth - frame.width) / 2;
  frame.y = (windowHeight - frame.height) / 2;
  return frame;
}

}  // namespace engine
