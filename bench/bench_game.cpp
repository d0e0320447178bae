// What a player feels of the game itself: one frame of play (headless, null drawing backend)
// on level 2 and on every level, and the drawing of such a frame alone (the 3D view and the
// UI, no simulation); a restart that rebuilds the level and the machine; and how fast the
// autoplay bot plays each level headless, in game seconds per wall second.
//
//   cmake --build build -j6 --target bench_game && build/bin/bench_game
//
// The whole bot run (every level, the screens between attempts and the level loads) is timed
// by the game itself: build/bin/washer --headless --data-dir $(mktemp -d) --autoplay 40 --seed 3
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/autoplay_bot.h"
#include "engine/core/core.h"
#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_system.h"
#include "framework/data/data_manager.h"
#include "framework/plinth_settings.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/ui/ui_controller.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTapEvery = 50;  // a rhythm that plays the level through

// The Game scene on one level, over an in-memory store, with Space tapping a steady rhythm.
class Game {
 public:
  explicit Game(const std::string& levelName = "levels/level_02") {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::Log::SetConsoleEnabled(false);
    engine::SetPrefsStore(std::make_unique<engine::MemoryPrefsStore>());
    Plinth::PlinthSettings::SetInstance(std::make_shared<Plinth::PlinthSettings>());
    auto level = engine::Templates::Load(levelName);
    if (!level) std::abort();
    game::LevelController::UseLevelList({engine::TemplateRef(levelName, level.value())});
    world = std::make_unique<engine::World>();
    engine::RenderSystem::Of(*world).SetViewportSize(1080, 1920);
    input = &engine::InputSystem::Of(*world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
    world->CreateNode("DataManager").AddComponent<Plinth::DataManager>();
    if (!engine::SceneLoader::Of(*world).OpenNow("Game")) std::abort();
    Start();
  }
  ~Game() {
    world.reset();
    game::LevelController::UseLevelList({});
    Plinth::PlinthSettings::SetInstance(nullptr);
    engine::SetPrefsStore(nullptr);
  }

  // Settles the machine and starts the attempt.
  void Start() {
    for (int i = 0; i < 10; ++i) world->Step(kFrame);
    game::GameController::Instance()->StartLevel();
    played = 0;
  }
  void PlayFrame() {
    if (++played % kTapEvery == 0) {
      input->KeyPress(input->Frame() + 1, engine::Key::Space);
      input->KeyRelease(input->Frame() + 1, engine::Key::Space);
    }
    world->Step(kFrame);
  }
  // A screen is up, or the attempt took too long (the finish is left to run: no restart
  // takes it back).
  [[nodiscard]] bool AttemptOver(int mostFrames = 60 * 12) const {
    game::GameController& controller = *game::GameController::Instance();
    game::UIController& hud = *controller.UIController();
    return hud.WinScreenEnabled() || hud.LoseScreenEnabled() ||
           (played > mostFrames && !controller.Finishing());
  }

  std::unique_ptr<engine::World> world;
  engine::ScriptedInputFeed* input = nullptr;
  int played = 0;
};

void BM_PlayFrame(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    game.PlayFrame();
    if (game.AttemptOver()) {
      state.PauseTiming();
      game::GameController::Instance()->Restart();
      game.Start();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

std::string LevelName(int64_t number) {
  return "levels/level_0" + std::to_string(number);
}

void BM_PlayFrameOnLevel(benchmark::State& state) {
  Game game(LevelName(state.range(0)));
  for (auto _ : state) {
    game.PlayFrame();
    if (game.AttemptOver()) {
      state.PauseTiming();
      game::GameController::Instance()->Restart();
      game.Start();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PlayFrameOnLevel)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

// The drawing of one frame two seconds into the level: the 3D view's instances and shadows and
// the UI's vertices, handed to the null backend.
void BM_DrawFrameOnLevel(benchmark::State& state) {
  Game game(LevelName(state.range(0)));
  for (int i = 0; i < 120 && !game.AttemptOver(); ++i) game.PlayFrame();
  engine::RenderSystem& render = engine::RenderSystem::Of(*game.world);
  engine::UiSystem& ui = engine::UiSystem::Of(*game.world);
  for (auto _ : state) {
    render.Render();
    ui.Draw();
  }
  state.counters["ui_vertices"] = static_cast<double>(ui.Vertices().size());
}
BENCHMARK(BM_DrawFrameOnLevel)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

void BM_Restart(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    game::GameController::Instance()->Restart();
    state.PauseTiming();
    game.world->Step(kFrame);  // the old level and machine go at the end of a frame
    game::GameController::Instance()->StartLevel();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Restart)->Unit(benchmark::kMicrosecond);

// The same with the frame after it, where the old level and machine are destroyed.
void BM_RestartAndNextFrame(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    game::GameController::Instance()->Restart();
    game.world->Step(kFrame);
    state.PauseTiming();
    game::GameController::Instance()->StartLevel();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestartAndNextFrame)->Unit(benchmark::kMicrosecond);

// The bot playing one level over and over as the headless autoplay does (no drawing): the
// frames of play only, restarts and level loads left out. "game_s_per_s" is game seconds per
// wall second.
void BM_BotPlaysLevel(benchmark::State& state) {
  const std::string level = LevelName(state.range(0));
  engine::Random::Seed(3);
  Game game(level);
  game.world->SetDrawing(false);
  washer::AutoplayBot bot;
  int64_t frames = 0;
  for (auto _ : state) {
    if (bot.ShouldTap(*game.world)) {
      game.input->KeyPress(game.input->Frame() + 1, engine::Key::Space);
      game.input->KeyRelease(game.input->Frame() + 1, engine::Key::Space);
    }
    game.world->Step(kFrame);
    ++game.played;
    ++frames;
    if (game.AttemptOver(60 * 120)) {
      state.PauseTiming();
      game::GameController::Instance()->Restart();
      game.Start();
      bot = washer::AutoplayBot{};
      state.ResumeTiming();
    }
  }
  state.counters["game_s_per_s"] =
      benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotPlaysLevel)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
