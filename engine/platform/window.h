#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/core/screen_frame.h"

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
  int samples = 4;  // multisampling asked for; 0 for none
  // The game keeps this shape whatever the window's: it is drawn in the largest frame of it
  // that fits, centred, with plain bars of barColor around it.
  FrameAspect aspect = kPortraitAspect;
  Color barColor{0.055f, 0.075f, 0.125f, 1.0f};  // a deep night blue beside the day sky
  bool fullscreen = false;  // the desktop's size, on the display the window opens on
};

// The game window: SDL2 with an OpenGL ES 3.0 context (desktop GL 3.3 when
// ES is not offered), high-DPI aware and resizable. Whatever the window's shape,
// the game is drawn in a frame of a fixed shape (Frame()) with bars beside it,
// and sees only the frame: its drawing size, the UI's screen, the pointer. It
// ends on quit and turns focus changes into application pause and resume; the
// pointer and keys are the input library's business, so every event also goes
// to a listener (the SDL input feed, told the same aspect).
class Window {
 public:
  // Opens the window and its context; the error says what SDL or GL refused.
  static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Hands pending events to the listener and pause changes to world; false once the window is
  // closed.
  bool PollEvents(World& world);
  void Swap();
  // Pauses or resumes the application, as losing and regaining the focus does; a repeat of the
  // state it is in does nothing.
  void PauseApplication(World& world, bool paused);
  // Sets the swap interval the settings asked for (vsync or not). Open does it, except in the
  // browser, where the interval is the page's main-loop timing: the loop sets it once it runs.
  void ApplySwapInterval();
  // Receives every polled event (an input feed that reads SDL events).
  void SetEventListener(std::function<void(const SDL_Event&)> listener) {
    _listener = std::move(listener);
  }

  // The size in pixels (larger than the window's points on high-DPI screens).
  [[nodiscard]] int DrawableWidth() const;
  [[nodiscard]] int DrawableHeight() const;
  // The size in window points, the unit of SDL's mouse positions.
  [[nodiscard]] int PointsWidth() const;
  [[nodiscard]] int PointsHeight() const;
  // Where the game is drawn, in drawable pixels; follows the window's size as it changes.
  [[nodiscard]] ScreenFrame Frame() const;
  [[nodiscard]] FrameAspect Aspect() const { return _aspect; }
  // Fits the backend's frame and bars to the window as it is now, and returns the frame.
  ScreenFrame FitBackend();
  [[nodiscard]] const std::shared_ptr<GlBackend>& Backend() const { return _backend; }
  [[nodiscard]] bool IsGles() const { return _gles; }
  // Samples per pixel of the window's frame (0 when it has no multisampling).
  [[nodiscard]] int Samples() const { return _samples; }

 private:
  Window() = default;

  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  std::shared_ptr<GlBackend> _backend;
  std::function<void(const SDL_Event&)> _listener;
  bool _gles = true;
  int _samples = 0;
  FrameAspect _aspect = kPortraitAspect;
  Color _barColor = Color::Black();
  bool _paused = false;
  bool _vsync = true;
};

}  // namespace engine
