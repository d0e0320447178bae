#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/result.h"
#include "engine/platform/platform_input.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class GlBackend;
class World;

struct WindowSettings {
  std::string title = "washer";
  int width = 540;  // window points; portrait 9:16
  int height = 960;
  bool vsync = true;
};

// The game window: SDL2 with an OpenGL ES 3.0 context (desktop GL 3.3 when
// ES is not offered), high-DPI aware and resizable. It turns SDL events into
// the frame's pointer and arrow keys, and focus changes into application
// pause and resume.
class Window {
 public:
  // Opens the window and its context; the error says what SDL or GL refused.
  static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads pending events into input (and pause changes into world); false once the window is closed.
  bool PollEvents(World& world, PlatformInput& input);
  void Swap();
  // Also hands every polled event to a listener (an input feed that reads SDL events).
  void SetEventListener(std::function<void(const SDL_Event&)> listener) { _listener = std::move(listener); }

  // The size in pixels (larger than the window's points on high-DPI screens).
  [[nodiscard]] int DrawableWidth() const;
  [[nodiscard]] int DrawableHeight() const;
  [[nodiscard]] const std::shared_ptr<GlBackend>& Backend() const { return _backend; }
  [[nodiscard]] bool IsGles() const { return _gles; }

 private:
  Window() = default;
  Vec2 ToPixels(float x, float y) const;

  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  std::shared_ptr<GlBackend> _backend;
  std::function<void(const SDL_Event&)> _listener;
  bool _gles = true;
  bool _paused = false;
  PointerState _pointer;
  ArrowKeys _keys;
  long long _finger = -1;  // the touch that drives the pointer, -1 when none
};

}  // namespace engine
