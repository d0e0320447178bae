#include "engine/input/sdl_input_feed.h"

#include <SDL.h>

#include <algorithm>

namespace engine {
namespace {

// SDL numbers mouse buttons 1 (left), 2 (middle), 3 (right); the engine 0, 1, 2 as primary, secondary, middle.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

int KeyIndex(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return static_cast<int>(Key::UpArrow);
    case SDLK_DOWN: return static_cast<int>(Key::DownArrow);
    case SDLK_LEFT: return static_cast<int>(Key::LeftArrow);
    case SDLK_RIGHT: return static_cast<int>(Key::RightArrow);
    default: return -1;
  }
}

}  // namespace

void SdlInputFeed::SetScreenSize(int width, int height) {
  _width = std::max(width, 0);
  _height = std::max(height, 0);
}

void SdlInputFeed::LearnSize(unsigned windowId) {
  if (_height > 0) return;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SetScreenSize(width, height);
  }
}

Vec2 SdlInputFeed::FromWindow(float x, float y, unsigned windowId) {
  LearnSize(windowId);
  return {x, _height > 0 ? static_cast<float>(_height - 1) - y : -y};
}

Vec2 SdlInputFeed::FromNormalised(float x, float y, unsigned windowId) {
  LearnSize(windowId);
  float maxX = static_cast<float>(std::max(_width - 1, 0));
  float maxY = static_cast<float>(std::max(_height - 1, 0));
  float px = std::clamp(x * static_cast<float>(_width), 0.0f, maxX);
  float py = std::clamp(y * static_cast<float>(_height), 0.0f, maxY);
  return FromWindow(px, py, windowId);
}

void SdlInputFeed::ReleaseEverything() {
  for (int button = 0; button < kPointerButtonCount; ++button) {
    _pending.push_back({InputAction::Kind::Release, button, Vec2(0.0f), false});
  }
  for (size_t key = 0; key < kKeyCount; ++key) {
    _pending.push_back({InputAction::Kind::KeyRelease, static_cast<int64_t>(key), Vec2(0.0f), false});
  }
}

bool SdlInputFeed::Handle(const SDL_Event& event) {
  using Kind = InputAction::Kind;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = ButtonIndex(event.button.button);
      if (button < 0) return false;
      Vec2 at = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                           event.button.windowID);
      _pending.push_back({event.type == SDL_MOUSEBUTTONDOWN ? Kind::Press : Kind::Release, button, at, true});
      return true;
    }
    case SDL_MOUSEMOTION:
      _pending.push_back({Kind::Move, 0,
                          FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                                     event.motion.windowID),
                          true});
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches that SDL makes up from the mouse would count the mouse twice.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      Kind kind = event.type == SDL_FINGERDOWN ? Kind::TouchDown
                  : event.type == SDL_FINGERUP ? Kind::TouchUp
                                               : Kind::TouchMove;
      _pending.push_back({kind, static_cast<int64_t>(event.tfinger.fingerId),
                          FromNormalised(event.tfinger.x, event.tfinger.y, event.tfinger.windowID), true});
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int key = KeyIndex(event.key.keysym.sym);
      if (key < 0) return false;
      if (event.type == SDL_KEYDOWN && event.key.repeat != 0) return true;  // held, not pressed again
      _pending.push_back({event.type == SDL_KEYDOWN ? Kind::KeyPress : Kind::KeyRelease, key, Vec2(0.0f), false});
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SetScreenSize(event.window.data1, event.window.data2);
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
