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

Result<void> RunLoop(World& world, Window& window, const LoopOptions& options) {
  RenderSystem& render = RenderSystem::Of(world);
  render.SetBackend(window.Backend());
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();

  for (int frame = 1; options.frames <= 0 || frame <= options.frames; ++frame) {
    if (!window.PollEvents(world)) break;
    render.SetViewportSize(window.DrawableWidth(), window.DrawableHeight());

    Uint64 now = SDL_GetPerformanceCounter();
    double measured = static_cast<double>(now - last) / ticksPerSecond;
    last = now;
    world.Step(options.fixedStep ? 1.0f / 60.0f : static_cast<float>(measured));
    if (options.afterStep) options.afterStep();

    if (frame == options.frames && !options.screenshot.empty()) {
      int width = 0;
      int height = 0;
      std::vector<uint8_t> pixels;
      if (!window.Backend()->ReadPixels(width, height, pixels)) {
        return Error{fmt::format("Cannot take the screenshot {}: nothing was drawn",
                                 options.screenshot.string())};
      }
      if (auto written = WritePng(options.screenshot, width, height, pixels); !written)
        return written;
      Log::Info(fmt::format("Screenshot {} ({}x{}) after {} frames", options.screenshot.string(),
                            width, height, frame));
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
