#include "app/windowed.h"

#include <fmt/format.h>

#include "app/startup.h"
#include "engine/audio/audio_system.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/input/sdl_input_feed.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "engine/ui/glyph_atlas.h"

namespace washer {
int RunWindowed(const Options& options) {
  if (auto font = engine::Fonts::CheckDefault(); !font) engine::Log::Error(font.error());

  engine::WindowSettings settings;
  settings.vsync = options.screenshot.empty();
  auto window = engine::Window::Open(settings);
  if (!window) {
    engine::Log::Error(window.error());
    return 1;
  }

  engine::World world;
  engine::RenderSystem::Of(world).SetBackend(window.value()->Backend());
  engine::RenderSystem::Of(world).SetViewportSize(window.value()->DrawableWidth(),
                                                  window.value()->DrawableHeight());
  const engine::Window& screen = *window.value();
  if (options.taps.empty()) {
    // The game and the UI read the pointer and keys through the input library's SDL feed. It
    // starts with the window's size in points and pixels, and follows resizes from the events.
    auto& feed = engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::SdlInputFeed>());
    feed.SetWindowSize(screen.PointsWidth(), screen.PointsHeight(), screen.DrawableWidth(),
                       screen.DrawableHeight());
    window.value()->SetEventListener([&feed](const SDL_Event& event) { feed.Handle(event); });
  } else {
    // Scripted taps take the pointer's place, so a screenshot can show play on every machine.
    auto& scripted =
        engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
    const engine::Vec2 centre(static_cast<float>(screen.DrawableWidth()) * 0.5f,
                              static_cast<float>(screen.DrawableHeight()) * 0.5f);
    for (int frame : options.taps) scripted.Tap(frame, centre, 1);
  }
  world.GetSystem<engine::AudioSystem>().SetOutput(options.mute ? engine::AudioOutput::Headless
                                                                : engine::AudioOutput::Device);
  std::string scene = options.scene.empty() ? "InitScene" : options.scene;
  if (options.scene.empty()) MakeGameTheFirstScene();
  if (auto opened = engine::SceneLoader::Of(world).OpenNow(scene); !opened) {
    engine::Log::Error(opened.error());
    return 1;
  }
  fmt::print("washer: opened scene {} in a {}x{} window\n", scene, window.value()->DrawableWidth(),
             window.value()->DrawableHeight());

  engine::LoopOptions loop;
  if (!options.screenshot.empty()) {
    loop.frames = options.frames;
    loop.fixedStep = true;  // the same picture on every machine
    loop.screenshot = options.screenshot;
  }
  if (auto ran = engine::RunLoop(world, *window.value(), loop); !ran) {
    engine::Log::Error(ran.error());
    return 1;
  }
  return 0;
}

}  // namespace washer
