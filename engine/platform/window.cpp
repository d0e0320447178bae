#include "engine/platform/window.h"

#include <SDL.h>
#include <fmt/format.h>

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/display_probe.h"
#include "engine/render/gl_backend.h"

namespace engine {
namespace {

SDL_GLContext TryContext(SDL_Window* window, bool gles) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  return SDL_GL_CreateContext(window);
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Open(const WindowSettings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Error{fmt::format("Cannot start the video system: {}", SDL_GetError())};
  }
  // When no display answers (none set, or its server gone), SDL falls back to drawing off
  // screen: the game would run in a window nobody sees, reporting nothing. Only a driver asked
  // for by name (SDL_VIDEODRIVER) may be one without a screen.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    const char* set = SDL_getenv("DISPLAY");
    const std::string_view display = set ? set : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return Error{NoDisplayMessage(display, ProbeXDisplay(display))};
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as fingers only
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  std::unique_ptr<Window> window(new Window());
  window->_aspect = settings.aspect;
  window->_barColor = settings.barColor;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int width = settings.width;
  int height = settings.height;
  if (settings.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the display's size from the start: without a window manager to carry out the
    // full-screen request, the window would keep the portrait size while SDL reports the
    // display's.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      width = desktop.w;
      height = desktop.h;
    }
  }
  auto create = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    return SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            width, height, flags);
  };
  // Smooth edges where the GL offers them; a display without multisampled
  // visuals gets a plain window.
  window->_samples = settings.samples;
  window->_window = settings.samples > 0 ? create(settings.samples) : nullptr;
  if (!window->_window) {
    window->_samples = 0;
    window->_window = create(0);
  }
  if (!window->_window) {
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return Error{fmt::format("Cannot open the game window: {}", error)};
  }
  SDL_SetWindowMinimumSize(window->_window, 180, 320);
  window->_context = TryContext(window->_window, true);
  if (!window->_context) {
    Log::Warning(
        fmt::format("No OpenGL ES 3.0 context ({}); trying desktop OpenGL 3.3", SDL_GetError()));
    window->_gles = false;
    window->_context = TryContext(window->_window, false);
  }
  if (!window->_context)
    return Error{fmt::format("Cannot create an OpenGL context: {}", SDL_GetError())};
  if (window->_samples > 0) {
    int buffers = 0;
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    window->_samples = buffers > 0 ? samples : 0;
  }
  window->_vsync = settings.vsync;
#ifndef __EMSCRIPTEN__
  window->ApplySwapInterval();
#endif

  auto backend = GlBackend::Create(window->_gles);
  if (!backend) return Error{fmt::format("Cannot set up drawing: {}", backend.error())};
  window->_backend = std::move(backend.value());
  window->FitBackend();
  return window;
}

Window::~Window() {
  // GL objects go while the context still exists, even if a world still holds the backend.
  if (_backend) _backend->LoseContext();
  _backend.reset();
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::DrawableWidth() const {
  int width = 0;
  SDL_GL_GetDrawableSize(_window, &width, nullptr);
  return width;
}

int Window::DrawableHeight() const {
  int height = 0;
  SDL_GL_GetDrawableSize(_window, nullptr, &height);
  return height;
}

int Window::PointsWidth() const {
  int width = 0;
  SDL_GetWindowSize(_window, &width, nullptr);
  return width;
}

int Window::PointsHeight() const {
  int height = 0;
  SDL_GetWindowSize(_window, nullptr, &height);
  return height;
}

ScreenFrame Window::Frame() const {
  return FitFrame(DrawableWidth(), DrawableHeight(), _aspect);
}

ScreenFrame Window::FitBackend() {
  const int width = DrawableWidth();
  const int height = DrawableHeight();
  const ScreenFrame frame = FitFrame(width, height, _aspect);
  if (_backend) _backend->SetWindowFrame(width, height, frame, _barColor);
  return frame;
}

bool Window::PollEvents(World& world) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (_listener) _listener(event);
    if (event.type == SDL_QUIT) open = false;
    if (event.type != SDL_WINDOWEVENT) continue;
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      PauseApplication(world, true);
    } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      PauseApplication(world, false);
    }
  }
  return open;
}

void Window::PauseApplication(World& world, bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  world.SetApplicationPaused(paused);
}

void Window::ApplySwapInterval() {
  // Adaptive vsync where the driver has it, else plain vsync.
  if (_vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!_vsync) SDL_GL_SetSwapInterval(0);
}

void Window::Swap() {
  SDL_GL_SwapWindow(_window);
}

}  // namespace engine
