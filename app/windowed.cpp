#include "app/windowed.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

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
namespace {

// Everything a windowed run's frames touch, in one heap object: natively it lives for the
// call; in the browser the page's frame callback drives it after RunWindowed has returned.
class WindowedSession final : public engine::LoopSession {
 public:
  WindowedSession(const Options& options, std::unique_ptr<engine::Window> window)
      : _options(options), _window(std::move(window)) {}

  // Sets up the input, the recorder and the first scene; false (with the error logged) when
  // the scene does not open.
  bool Start();
  engine::FrameLoop& Loop() override { return *_loop; }
  void Finish(const engine::Result<void>& outcome) override;
  [[nodiscard]] int ExitStatus() const { return _exitStatus; }

 private:
  void WriteRecord() {
    if (auto written = WriteSession(_record, _options.record); !written) {
      engine::Log::Error(written.error());
    }
  }

  Options _options;
  std::unique_ptr<engine::Window> _window;
  engine::World _world;
  SessionRecord _record;
  std::optional<SessionRecorder> _recorder;
  AttemptWatcher _watcher;
  std::optional<engine::FrameLoop> _loop;
  // Booting, the game is up once a scene after InitScene has opened; a scene opened by name is
  // there from the start.
  bool _reached = false;
  int _exitStatus = 0;
};

bool WindowedSession::Start() {
  engine::Window& screen = *_window;
  // The game sees its frame only: the drawing size is the frame's, not the window's.
  const engine::ScreenFrame frame = screen.FitBackend();
  engine::RenderSystem::Of(_world).SetBackend(screen.Backend());
  engine::RenderSystem::Of(_world).SetViewportSize(frame.width, frame.height);
  engine::InputFeed* input = nullptr;
  if (_options.taps.empty()) {
    // The game and the UI read the pointer and keys through the input library's SDL feed. It
    // starts with the window's size in points and pixels, and follows resizes from the events;
    // it places the pointer in the frame as the window draws it, and leaves the bars out.
    auto& feed = engine::InputSystem::Of(_world).SetFeed(std::make_unique<engine::SdlInputFeed>());
    input = &feed;
    feed.SetFrameAspect(screen.Aspect());
    feed.SetWindowSize(screen.PointsWidth(), screen.PointsHeight(), screen.DrawableWidth(),
                       screen.DrawableHeight());
    screen.SetEventListener([&feed](const SDL_Event& event) { feed.Handle(event); });
  } else {
    // Scripted taps take the pointer's place, so a screenshot can show play on every machine.
    auto& scripted =
        engine::InputSystem::Of(_world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
    const engine::Vec2 centre(static_cast<float>(frame.width) * 0.5f,
                              static_cast<float>(frame.height) * 0.5f);
    for (int tapFrame : _options.taps) scripted.Tap(tapFrame, centre, 1);
    input = &scripted;
  }

  // --record: the session is played at the fixed step (held to real time) so that a replay
  // comes out the same; the file is rewritten after every attempt, so a crash keeps them.
  if (!_options.record.empty()) {
    _record.seed = _options.seed;
    if (!_options.level.empty()) {
      _record.level = std::filesystem::absolute(_options.level).string();
    }
    TakeProgress(_record);
    ProbeThisMachineOnly();
    _recorder.emplace(_record, *input);
  }
  _world.GetSystem<engine::AudioSystem>().SetOutput(_options.mute ? engine::AudioOutput::Headless
                                                                  : engine::AudioOutput::Device);
  std::string scene = _options.scene.empty() ? "InitScene" : _options.scene;
  if (_options.scene.empty()) MakeGameTheFirstScene();
  _reached = !_options.scene.empty();
  engine::SceneLoader::Of(_world).OnSceneOpened.Add([this](const std::string& name) {
    if (name != "InitScene") _reached = true;
  });
  if (auto opened = engine::SceneLoader::Of(_world).OpenNow(scene); !opened) {
    engine::Log::Error(opened.error());
    _exitStatus = 1;
    return false;
  }
  fmt::print("washer: opened scene {} in a {}x{} window (the game's frame {}x{})\n", scene,
             screen.DrawableWidth(), screen.DrawableHeight(), frame.width, frame.height);

  engine::LoopOptions loop;
  if (_recorder) {
    loop.fixedStep = true;
    loop.paced = true;
    loop.afterStep = [this] {
      std::optional<AttemptResult> ended = _watcher.AfterStep(_world);
      _recorder->AfterStep(_world, ended);
      if (ended) WriteRecord();
    };
  }
  if (!_options.screenshot.empty() || !_options.windowScreenshot.empty()) {
    loop.frames = _options.frames;
    loop.fixedStep = true;  // the same picture on every machine
    loop.screenshot = _options.screenshot;
    loop.windowScreenshot = _options.windowScreenshot;
  }
  _loop.emplace(_world, screen, std::move(loop));
  return true;
}

void WindowedSession::Finish(const engine::Result<void>& outcome) {
  if (_recorder) {
    _recorder->Finish(_world);
    WriteRecord();
    fmt::print("washer: session of {} frames written to {}\n", _record.frames, _options.record);
  }
  if (!outcome) {
    engine::Log::Error(outcome.error());
    _exitStatus = 1;
    return;
  }
  // A scene that failed to load leaves a black window (and picture): not a successful run.
  if (!_reached) {
    engine::Log::Error(fmt::format("washer: the game never reached its first scene in {} frames",
                                   _world.GetTime().FrameCount()));
    _exitStatus = 1;
  }
}

}  // namespace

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

  auto session = std::make_unique<WindowedSession>(options, std::move(window.value()));
  if (!session->Start()) return session->ExitStatus();
#ifdef __EMSCRIPTEN__
  engine::RunInBrowser(std::move(session));
  return 0;
#else
  while (session->Loop().Frame()) {
  }
  session->Finish(session->Loop().Outcome());
  return session->ExitStatus();
#endif
}

}  // namespace washer
