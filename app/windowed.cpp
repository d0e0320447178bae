#include "app/windowed.h"

#include <fmt/format.h>

#include "app/attempt_watcher.h"
#include "app/play.h"
#include "app/session_record.h"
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
  settings.vsync = options.screenshot.empty() && options.windowScreenshot.empty();
  if (options.windowWidth > 0) {
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
  }
  settings.fullscreen = options.fullscreen;
  auto window = engine::Window::Open(settings);
  if (!window) {
    engine::Log::Error(window.error());
    return 1;
  }

  // Booting, the game is up once a scene after InitScene has opened; a scene opened by name is
  // there from the start (or the run ends below). Declared before the world, which reports it.
  bool reached = !options.scene.empty();
  engine::World world;
  // The game sees its frame only: the drawing size is the frame's, not the window's.
  const engine::ScreenFrame frame = window.value()->FitBackend();
  engine::RenderSystem::Of(world).SetBackend(window.value()->Backend());
  engine::RenderSystem::Of(world).SetViewportSize(frame.width, frame.height);
  const engine::Window& screen = *window.value();
  engine::InputFeed* input = nullptr;
  if (options.taps.empty()) {
    // The game and the UI read the pointer and keys through the input library's SDL feed. It
    // starts with the window's size in points and pixels, and follows resizes from the events;
    // it places the pointer in the frame as the window draws it, and leaves the bars out.
    auto& feed = engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::SdlInputFeed>());
    input = &feed;
    feed.SetFrameAspect(screen.Aspect());
    feed.SetWindowSize(screen.PointsWidth(), screen.PointsHeight(), screen.DrawableWidth(),
                       screen.DrawableHeight());
    window.value()->SetEventListener([&feed](const SDL_Event& event) { feed.Handle(event); });
  } else {
    // Scripted taps take the pointer's place, so a screenshot can show play on every machine.
    auto& scripted =
        engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
    const engine::Vec2 centre(static_cast<float>(frame.width) * 0.5f,
                              static_cast<float>(frame.height) * 0.5f);
    for (int tapFrame : options.taps) scripted.Tap(tapFrame, centre, 1);
    input = &scripted;
  }

  // --record: the session is played at the fixed step (held to real time) so that a replay
  // comes out the same; the file is rewritten after every attempt, so a crash keeps them.
  SessionRecord record;
  std::optional<SessionRecorder> recorder;
  AttemptWatcher watcher;
  if (!options.record.empty()) {
    record.seed = options.seed;
    if (!options.level.empty()) record.level = std::filesystem::absolute(options.level).string();
    TakeProgress(record);
    ProbeThisMachineOnly();
    recorder.emplace(record, *input);
  }
  auto writeRecord = [&record, &options] {
    if (auto written = WriteSession(record, options.record); !written) {
      engine::Log::Error(written.error());
    }
  };
  world.GetSystem<engine::AudioSystem>().SetOutput(options.mute ? engine::AudioOutput::Headless
                                                                : engine::AudioOutput::Device);
  std::string scene = options.scene.empty() ? "InitScene" : options.scene;
  if (options.scene.empty()) MakeGameTheFirstScene();
  engine::SceneLoader::Of(world).OnSceneOpened.Add([&reached](const std::string& name) {
    if (name != "InitScene") reached = true;
  });
  if (auto opened = engine::SceneLoader::Of(world).OpenNow(scene); !opened) {
    engine::Log::Error(opened.error());
    return 1;
  }
  fmt::print("washer: opened scene {} in a {}x{} window (the game's frame {}x{})\n", scene,
             screen.DrawableWidth(), screen.DrawableHeight(), frame.width, frame.height);

  engine::LoopOptions loop;
  if (recorder) {
    loop.fixedStep = true;
    loop.paced = true;
    loop.afterStep = [&] {
      std::optional<AttemptResult> ended = watcher.AfterStep(world);
      recorder->AfterStep(world, ended);
      if (ended) writeRecord();
    };
  }
  if (!options.screenshot.empty() || !options.windowScreenshot.empty()) {
    loop.frames = options.frames;
    loop.fixedStep = true;  // the same picture on every machine
    loop.screenshot = options.screenshot;
    loop.windowScreenshot = options.windowScreenshot;
  }
  auto ran = engine::RunLoop(world, *window.value(), loop);
  if (recorder) {
    recorder->Finish(world);
    writeRecord();
    fmt::print("washer: session of {} frames written to {}\n", record.frames, options.record);
  }
  if (!ran) {
    engine::Log::Error(ran.error());
    return 1;
  }
  // A scene that failed to load leaves a black window (and picture): not a successful run.
  if (!reached) {
    engine::Log::Error(fmt::format("washer: the game never reached its first scene in {} frames",
                                   world.GetTime().FrameCount()));
    return 1;
  }
  return 0;
}

}  // namespace washer
