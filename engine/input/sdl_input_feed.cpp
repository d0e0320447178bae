#include "engine/input/sdl_input_feed.h"

#include <SDL.h>

#include <algorithm>

namespace engine {
namespace {

using Kind = InputAction::Kind;

// SDL numbers mouse buttons 1 (left), 2 (middle), 3 (right); the engine 0, 1, 2 as primary,
// secondary, middle.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

int KeyIndex(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return static_cast<int>(Key::UpArrow);
    case SDLK_DOWN:
      return static_cast<int>(Key::DownArrow);
    case SDLK_LEFT:
      return static_cast<int>(Key::LeftArrow);
    case SDLK_RIGHT:
      return static_cast<int>(Key::RightArrow);
    case SDLK_SPACE:
      return static_cast<int>(Key::Space);
    case SDLK_r:
      return static_cast<int>(Key::R);
    case SDLK_ESCAPE:
      return static_cast<int>(Key::Escape);
    default:
      return -1;
  }
}

}  // namespace

void SdlInputFeed::SetWindowSize(int pointsWidth, int pointsHeight, int pixelsWidth,
                                 int pixelsHeight) {
  _pointsWidth = std::max(pointsWidth, 0);
  _pointsHeight = std::max(pointsHeight, 0);
  _pixelsWidth = std::max(pixelsWidth, 0);
  _pixelsHeight = std::max(pixelsHeight, 0);
  _frame = FitFrame(_pixelsWidth, _pixelsHeight, _aspect);
}

void SdlInputFeed::SetFrameAspect(FrameAspect aspect) {
  _aspect = aspect;
  _frame = FitFrame(_pixelsWidth, _pixelsHeight, _aspect);
}

void SdlInputFeed::LearnSize(uint32_t windowId, bool force) {
  if (_pointsWidth > 0 && !force) return;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return;
  int pointsWidth = 0;
  int pointsHeight = 0;
  int pixelsWidth = 0;
  int pixelsHeight = 0;
  SDL_GetWindowSize(window, &pointsWidth, &pointsHeight);
  SDL_GL_GetDrawableSize(window, &pixelsWidth, &pixelsHeight);
  if (pixelsWidth <= 0) {
    pixelsWidth = pointsWidth;
    pixelsHeight = pointsHeight;
  }
  SetWindowSize(pointsWidth, pointsHeight, pixelsWidth, pixelsHeight);
}

float SdlInputFeed::PixelsPerPoint() const {
  return _pointsWidth > 0 ? static_cast<float>(_pixelsWidth) / static_cast<float>(_pointsWidth)
                          : 1.0f;
}

Vec2 SdlInputFeed::FromPoints(float x, float y, uint32_t windowId) {
  LearnSize(windowId, false);
  const float scale = PixelsPerPoint();
  return {x * scale, static_cast<float>(_pixelsHeight) - y * scale};
}

Vec2 SdlInputFeed::FromFraction(float x, float y, uint32_t windowId) {
  LearnSize(windowId, false);
  return {x * static_cast<float>(_pixelsWidth), (1.0f - y) * static_cast<float>(_pixelsHeight)};
}

void SdlInputFeed::ReleaseEverything() {
  for (int button = 0; button < kPointerButtonCount; ++button) {
    _pending.push_back({Kind::Release, button, Vec2(0.0f), false});
  }
  for (size_t key = 0; key < kKeyCount; ++key) {
    _pending.push_back({Kind::KeyRelease, static_cast<int64_t>(key), Vec2(0.0f), false});
  }
  for (size_t i = 0; i < TouchCount(); ++i) {
    _pending.push_back({Kind::TouchUp, TouchAt(i).fingerId, TouchAt(i).position, true});
  }
  _pointerFinger.reset();
  _pressedOnFrame.fill(false);
  _barFingers.clear();
}

void SdlInputFeed::HandleFinger(const SDL_Event& event) {
  const auto finger = static_cast<int64_t>(event.tfinger.fingerId);
  const Vec2 inWindow = FromFraction(event.tfinger.x, event.tfinger.y, event.tfinger.windowID);
  const auto onBars = std::find(_barFingers.begin(), _barFingers.end(), finger);
  if (onBars != _barFingers.end()) {  // put down on the bars: none of it is the game's
    if (event.type == SDL_FINGERUP) _barFingers.erase(onBars);
    return;
  }
  if (event.type == SDL_FINGERDOWN && !_frame.Contains(inWindow)) {
    _barFingers.push_back(finger);
    return;
  }
  const Vec2 at = _frame.ToFrameClamped(inWindow);
  if (event.type == SDL_FINGERDOWN) {
    _pending.push_back({Kind::TouchDown, finger, at, true});
    if (!_pointerFinger) {
      _pointerFinger = finger;
      _pending.push_back({Kind::Press, 0, at, true});
    }
  } else if (event.type == SDL_FINGERMOTION) {
    _pending.push_back({Kind::TouchMove, finger, at, true});
    if (_pointerFinger == finger) _pending.push_back({Kind::Move, 0, at, true});
  } else {
    _pending.push_back({Kind::TouchUp, finger, at, true});
    if (_pointerFinger == finger) {
      _pointerFinger.reset();
      _pending.push_back({Kind::Release, 0, at, true});
    }
  }
}

bool SdlInputFeed::HandleButton(const SDL_Event& event) {
  // Touches arrive as fingers; SDL's mouse copies of them would count twice.
  if (event.button.which == SDL_TOUCH_MOUSEID) return false;
  int button = ButtonIndex(event.button.button);
  if (button < 0) return false;
  const Vec2 inWindow = FromPoints(static_cast<float>(event.button.x),
                                   static_cast<float>(event.button.y), event.button.windowID);
  bool& pressed = _pressedOnFrame.at(static_cast<size_t>(button));
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    // The point is a pixel's top-left corner; the pixel is the frame's when its centre is.
    const Vec2 centre = inWindow + Vec2(0.5f, -0.5f) * PixelsPerPoint();
    if (!_frame.Contains(centre)) return false;  // a press on the bars
    pressed = true;
  } else {
    if (!pressed) return false;  // the release of a press on the bars
    pressed = false;
  }
  _pending.push_back({event.type == SDL_MOUSEBUTTONDOWN ? Kind::Press : Kind::Release, button,
                      _frame.ToFrameClamped(inWindow), true});
  return true;
}

bool SdlInputFeed::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return HandleButton(event);
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || _pointerFinger) return false;
      _pending.push_back({Kind::Move, 0,
                          _frame.ToFrameClamped(FromPoints(static_cast<float>(event.motion.x),
                                                           static_cast<float>(event.motion.y),
                                                           event.motion.windowID)),
                          true});
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // Touches that SDL makes up from the mouse would count the mouse twice.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      HandleFinger(event);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int key = KeyIndex(event.key.keysym.sym);
      if (key < 0) return false;
      if (event.type == SDL_KEYDOWN && event.key.repeat != 0)
        return true;  // held, not pressed again
      _pending.push_back(
          {event.type == SDL_KEYDOWN ? Kind::KeyPress : Kind::KeyRelease, key, Vec2(0.0f), false});
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The event gives points; the pixels come from the window when there is one.
        const float scale = PixelsPerPoint();
        SetWindowSize(event.window.data1, event.window.data2,
                      static_cast<int>(static_cast<float>(event.window.data1) * scale),
                      static_cast<int>(static_cast<float>(event.window.data2) * scale));
        LearnSize(event.window.windowID, true);
        return true;
      }
      // Releases that happen while another window has the focus never arrive.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseEverything();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void SdlInputFeed::BeginFrame() {
  StartFrame();
  for (const InputAction& action : _pending) Apply(action);
  _pending.clear();
}

}  // namespace engine
