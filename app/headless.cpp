/*
 * Runs the game's world for a set number of fixed steps with no window and reports what came of
 * it. RunHeadless either opens the one scene asked for or boots through BootGame; with a level
 * file it also scripts taps before stepping and starts the attempt as soon as the start screen is
 * up. The exit status is 1 when a scene cannot be opened or the boot gets no further than
 * InitScene. Losing the level does not change it.
 */
#include "app/headless.h"

#include <fmt/format.h>

#include "app/startup.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/scene/scene.h"
#include "framework/plinth.h"
#include "game/flow/game_controller.h"
#include "game/ui/ui_controller.h"

namespace washer {
namespace {

// Game time depends on the frame count alone, not on the speed of the computer: 600 frames are 10
// seconds.
constexpr float kFrameStep = 1.0f / 60.0f;

// Goes to the console and to the log file.
void Report(const std::string& line) {
  engine::Log::Info(line);
}

}  // namespace

size_t CountNodes(const engine::Node& node) {
  // Starts at 1 for the node itself, so a node with two childless children gives 3.
  size_t count = 1;
  for (size_t i = 0; i < node.ChildCount(); ++i) count += CountNodes(*node.Child(i));
  return count;
}

bool BootGame(engine::World& world, bool& reached) {
  MakeGameTheFirstScene();
  engine::SceneLoader& scenes = engine::SceneLoader::Of(world);
  // Subscribed before InitScene is opened, so that no opening is missed. The handler keeps
  // references to `world` and `reached` and goes on using them during later steps.
  scenes.OnSceneOpened.Add([&world, &reached](const std::string& name) {
    Report(fmt::format("washer: frame {}: scene {} opened", world.GetTime().FrameCount(), name));
    if (name != "InitScene") reached = true;
  });
  auto opened = scenes.OpenNow("InitScene");
  if (!opened) {
    engine::Log::Error(opened.error());
    return false;
  }
  for (engine::Node* root : world.Roots()) {
    if (root->SurvivesSceneLoad()) Report(fmt::format("washer: service {} created", root->Name()));
  }
  // Asked for only after InitScene is open, which brings the framework up. The manager serves the
  // reports alone: without one the boot still succeeds.
  if (Plinth::ISceneManager* manager = Plinth::SceneManager::Instance()) {
    manager->OnSceneLoadEndedEvent().Add(
        [&world](Plinth::LoadSceneResult result, Plinth::SceneName name) {
          Report(fmt::format("washer: frame {}: loading {} ended: {}", world.GetTime().FrameCount(),
                             engine::EnumName(name), engine::EnumName(result)));
        });
    if (auto current = manager->CurrentScene()) {
      Report(fmt::format("washer: scene manager reports {}", engine::EnumName(current.value())));
    }
  }
  return true;
}

namespace {

// A level file is played, not only shown: once the game is up the attempt starts and Space
// taps a steady rhythm, so the run ends won, lost or still under way.
constexpr int kTapEvery = 50;

void ScriptTaps(engine::World& world, int frames) {
  auto& feed =
      engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
  // Frame 0 has no tap and the end is excluded: a run of 200 frames is tapped at 50, 100 and 150,
  // and one of 50 frames or fewer not at all. Press and release share a frame, which makes each a
  // short tap.
  for (int frame = kTapEvery; frame < frames; frame += kTapEvery) {
    feed.KeyPress(frame, engine::Key::Space);
    feed.KeyRelease(frame, engine::Key::Space);
  }
}

// Starts the attempt shown on the start screen, once; true when it has.
bool StartShownLevel(bool started) {
  game::GameController* game = game::GameController::Instance();
  // The caller passes back the last answer before every step. Until the game scene has its UI this
  // stays false and is tried again next frame; once true, StartLevel is not called again.
  if (started || !game || !game->UIController()) return started;
  if (!game->UIController()->StartScreenEnabled()) return false;
  game->StartLevel();
  return true;
}

void ReportLevel(const Options& options) {
  game::GameController* game = game::GameController::Instance();
  game::UIController* hud = game ? game->UIController() : nullptr;
  if (!hud) {
    Report(fmt::format("washer: level {}: the game scene never came up", options.level));
    return;
  }
  const char* outcome = hud->WinScreenEnabled()    ? "won"
                        : hud->LoseScreenEnabled() ? "lost"
                                                   : "still playing";
  Report(fmt::format("washer: level {}: {}, {} clothes carried, {} gems picked up", options.level,
                     outcome, hud->ClothCollected(), hud->GemsCollected()));
}

}  // namespace

int RunHeadless(const Options& options) {
  engine::World world;
  bool reached = false;
  if (!options.scene.empty()) {
    auto opened = engine::SceneLoader::Of(world).OpenNow(options.scene);
    if (!opened) {
      engine::Log::Error(opened.error());
      return 1;
    }
    fmt::print("washer: opened scene {}\n", options.scene);
  } else if (!BootGame(world, reached)) {
    return 1;
  }
  // --scene takes precedence: with both options given, the scene is only stepped and the level is
  // neither tapped nor reported.
  const bool playLevel = options.scene.empty() && !options.level.empty();
  if (playLevel) ScriptTaps(world, options.frames);
  bool started = false;
  for (int frame = 0; frame < options.frames; ++frame) {
    // Comes before the step, so the frame about to run already has the attempt started.
    if (playLevel) started = StartShownLevel(started);
    world.Step(kFrameStep);
  }
  if (playLevel) ReportLevel(options);

  size_t nodes = 0;
  for (engine::Node* root : world.Roots()) nodes += CountNodes(*root);
  const engine::Time& time = world.GetTime();
  fmt::print("washer: stepped {} frames, {:.3f} s of game time, {} nodes in {} roots, scene {}\n",
             time.FrameCount(), time.Elapsed(), nodes, world.RootCount(),
             engine::SceneLoader::Of(world).ActiveSceneName());
  // `reached` is set only by BootGame's handler, so it says nothing about a run with --scene,
  // which is left out of this test.
  if (options.scene.empty() && !reached) {
    engine::Log::Error(fmt::format("washer: the game never reached its first scene in {} frames",
                                   time.FrameCount()));
    return 1;
  }
  return 0;
}

}  // namespace washer
