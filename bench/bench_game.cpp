// What a player feels of the game itself: one frame of play on the largest level (headless,
// null drawing backend), and a restart that rebuilds the level and the machine.
//
//   cmake --build build -j6 --target bench_game && build/bin/bench_game
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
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
  Game() {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::Log::SetConsoleEnabled(false);
    engine::SetPrefsStore(std::make_unique<engine::MemoryPrefsStore>());
    Plinth::PlinthSettings::SetInstance(std::make_shared<Plinth::PlinthSettings>());
    auto level = engine::Templates::Load("levels/level_02");
    game::LevelController::UseLevelList({engine::TemplateRef("levels/level_02", level.value())});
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
  [[nodiscard]] bool AttemptOver() const {
    game::UIController& hud = *game::GameController::Instance()->UIController();
    return hud.WinScreenEnabled() || hud.LoseScreenEnabled() || played > 60 * 12;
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

}  // namespace
