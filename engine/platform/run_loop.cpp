#include "engine/platform/run_loop.h"

#include <SDL.h>
#include <fmt/format.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

// Writes what read gives as a PNG at path after `frame` frames; nothing without a path.
template <typename Read>
Result<void> TakeScreenshot(const std::filesystem::path& path, int frame, Read read) {
  if (path.empty()) return {};
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  if (!read(width, height, pixels)) {
    return Error{fmt::format("Cannot take the screenshot {}: nothing was drawn", path.string())};
  }
  if (auto written = WritePng(path, width, height, pixels); !written) return written;
  Log::Info(
      fmt::format("Screenshot {} ({}x{}) after {} frames", path.string(), width, height, frame));
  return {};
}

}  // namespace

Result<void> RunLoop(World& world, Window& window, const LoopOptions& options) {
  RenderSystem& render = RenderSystem::Of(world);
  render.SetBackend(window.Backend());
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();

  for (int frame = 1; options.frames <= 0 || frame <= options.frames; ++frame) {
    if (!window.PollEvents(world)) break;
    // Fitted every frame, so a resized window shows the frame at its new size at once.
    const ScreenFrame fitted = window.FitBackend();
    render.SetViewportSize(fitted.width, fitted.height);

    Uint64 now = SDL_GetPerformanceCounter();
    double measured = static_cast<double>(now - last) / ticksPerSecond;
    last = now;
    world.Step(options.fixedStep ? 1.0f / 60.0f : static_cast<float>(measured));
    if (options.afterStep) options.afterStep();

    if (frame == options.frames) {
      GlBackend& backend = *window.Backend();
      if (auto shot = TakeScreenshot(options.screenshot, frame,
                                     [&backend](int& width, int& height, auto& pixels) {
                                       return backend.ReadPixels(width, height, pixels);
                                     });
          !shot) {
        return shot;
      }
      if (auto shot = TakeScreenshot(options.windowScreenshot, frame,
                                     [&backend](int& width, int& height, auto& pixels) {
                                       return backend.ReadWindowPixels(width, height, pixels);
                                     });
          !shot) {
        return shot;
      }
    }
    window.Swap();

    // Without vsync, hold the world's target frame rate.
    int target = world.GetTime().TargetFrameRate();
    if (target > 0 && (!options.fixedStep || options.paced)) {
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
      double left = 1.0 / target - spent;
      if (left > 0.002) SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
  }
  return {};
}

}  // namespace engine
