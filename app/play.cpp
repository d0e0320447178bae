#include "app/play.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/attempt_watcher.h"
#include "app/command_line.h"
#include "app/headless.h"
#include "app/player_models.h"
#include "app/session_record.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/plinth_settings.h"
#include "framework/pools/pool.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/ui/ui_controller.h"

namespace washer {
namespace {

// Shared by the bot run and the replay: recorded input is tied to frame numbers, so both must
// advance the world by the same step for a session to repeat.
constexpr float kFrameStep = 1.0f / 60.0f;
// The bot's screen: the window's size, so the UI lays out as a player sees it.
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
// An attempt still under way after two minutes is given up through the restart control.
constexpr int64_t kMostAttemptFrames = 120 * 60;
// Frames between two taps on the screens' buttons (a press and release take two).
constexpr int64_t kButtonPause = 20;
// Without an attempt starting for this long, the game is stuck.
constexpr int64_t kMostIdleFrames = 60 * 60;
// Frames the start screen is left alone before a census, and the most it waits on top for what
// the last attempt scheduled to go (a swallowed lamp, a cloth knocked loose) to be gone.
constexpr int64_t kCensusSettle = 180;
constexpr int64_t kCensusMostDrain = 30 * 60;

// Depth first, parent before children. An inactive node ends the search of its whole subtree,
// while a disabled button is only left out itself and its children are still searched.
void CollectButtons(engine::Node& node, std::vector<engine::Button*>& found) {
  if (!node.ActiveInHierarchy()) return;
  if (auto* button = node.GetComponent<engine::Button>()) {
    if (button->Enabled() && button->IsInteractable()) found.push_back(button);
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) CollectButtons(*node.Child(i), found);
}

// The screen point of the largest button a player can press now: the tap-to-play control,
// the continue or restart button of the screen shown, or the restart control during play.
std::optional<engine::Vec2> ButtonToPress(engine::World& world) {
  std::vector<engine::Button*> buttons;
  for (engine::Node* root : world.Roots()) CollectButtons(*root, buttons);
  engine::Button* best = nullptr;
  // Below any real area, so a button of zero size can still be chosen when there is no other. The
  // strict comparison below keeps the first found among equals.
  float bestArea = -1.0f;
  for (engine::Button* button : buttons) {
    auto* rect = button->GetNode().GetComponent<engine::RectTransform>();
    // Skipping these here is what lets the code after the loop use the winner's rect and canvas
    // without checking them again.
    if (!rect || !rect->GetCanvas()) continue;
    const engine::Vec2 size = rect->CanvasRect().max - rect->CanvasRect().min;
    if (size.x * size.y > bestArea) {
      bestArea = size.x * size.y;
      best = button;
    }
  }
  if (!best) return std::nullopt;
  auto* rect = best->GetNode().GetComponent<engine::RectTransform>();
  const engine::Rect area = rect->CanvasRect();
  return rect->GetCanvas()->CanvasToScreen((area.min + area.max) * 0.5f);
}

// How a level file went: its attempts, the wins among them, the try that first won it (0 for
// none yet) and the attempts given up because they did not end.
struct LevelTally {
  int attempts = 0;
  int wins = 0;
  int firstWin = 0;
  int givenUp = 0;
};

struct Summary {
  int attempts = 0;
  int won = 0;
  int lost = 0;
  int restarted = 0;
  int64_t gems = 0;
  std::map<std::string, LevelTally> levels;

  void Add(const AttemptResult& result) {
    ++attempts;
    LevelTally& level = levels[result.levelFile];
    ++level.attempts;
    if (result.outcome == "won") {
      ++won;
      ++level.wins;
      if (level.firstWin == 0) level.firstWin = level.attempts;
    } else if (result.outcome == "lost") {
      ++lost;
    } else {
      ++restarted;
      ++level.givenUp;
    }
    gems += result.gems;
  }
};

// What a finished attempt may not leave behind: at every start screen the world holds as
// many of each as it did on that level's first visit.
struct Census {
  size_t nodes = 0;
  size_t tweens = 0;
  size_t routines = 0;
  size_t pooled = 0;
  size_t residentKiB = 0;  // the process's memory, reported, not compared

  // Leaves out residentKiB, which may differ between two visits that hold the same objects.
  bool operator==(const Census& other) const {
    return nodes == other.nodes && tweens == other.tweens && routines == other.routines &&
           pooled == other.pooled;
  }
  [[nodiscard]] std::string Text() const {
    return fmt::format("{} nodes, {} tweens, {} routines, {} pooled copies, {} KiB resident", nodes,
                       tweens, routines, pooled, residentKiB);
  }
};

// The first two numbers in statm are total and resident size in pages. With 4096-byte pages, 2500
// resident pages give 2500 * 4096 / 1024 = 10000 KiB. When the file cannot be read the result is
// 0.
size_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

Census TakeCensus(engine::World& world) {
  Census census;
  for (engine::Node* root : world.Roots()) {
    census.nodes += CountNodes(*root);
    for (Plinth::Pool* pool : root->GetComponentsInChildren<Plinth::Pool>(true)) {
      census.pooled += pool->Count();
    }
  }
  if (auto* tweens = world.FindSystem<engine::TweenSystem>()) census.tweens = tweens->ActiveCount();
  census.routines = world.RunningRoutineCount();
  census.residentKiB = ResidentKiB();
  return census;
}

// Compares the frame count too, so an attempt with the same score that took one frame longer is a
// different attempt.
bool SameAttempt(const AttemptResult& a, const AttemptResult& b) {
  return a.attempt == b.attempt && a.levelNumber == b.levelNumber && a.levelFile == b.levelFile &&
         a.outcome == b.outcome && a.clothes == b.clothes && a.multiplier == b.multiplier &&
         a.gems == b.gems && a.frames == b.frames;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal: a replay has to arrive at the very same
// bits. A NaN also matches itself here when its bits agree.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Changes the shared settings instance, so both runs call it before they boot the game. Without an
// instance it does nothing.
void ProbeThisMachineOnly() {
  if (auto settings = Plinth::PlinthSettings::Instance()) {
    settings->reachability.probeHost = "localhost";
  }
}

int RunAutoplay(const Options& options) {
  SessionRecord record;
  record.seed = options.seed;
  record.level = options.level.empty() ? "" : std::filesystem::absolute(options.level).string();
  TakeProgress(record);
  ProbeThisMachineOnly();

  engine::World world;
  engine::RenderSystem::Of(world).SetViewportSize(kScreenWidth, kScreenHeight);
  world.SetDrawing(false);  // nothing is shown; a replay of its session draws and must agree
  auto& feed =
      engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
  std::optional<SessionRecorder> recorder;
  if (!options.record.empty()) recorder.emplace(record, feed);
  bool reached = false;
  if (!BootGame(world, reached)) return 1;

  const int wanted = options.autoplay.value_or(1);
  AttemptWatcher watcher;
  std::unique_ptr<Player> player = MakePlayer(options.player, options.seed);
  if (!player) {
    engine::Log::Error(fmt::format("autoplay: no player model {}", options.player));
    return kUsageExitStatus;
  }
  Summary summary;
  int64_t lastButtonTap = -kButtonPause;
  int64_t lastActivity = 0;
  // With --census the start screen is left to settle (its appearance played out) before the
  // count and the tap.
  std::map<std::string, Census> firstVisit;
  int64_t startScreenSince = -1;
  const auto wallStart = std::chrono::steady_clock::now();

  while (summary.attempts < wanted) {
    const int64_t next = feed.Frame() + 1;
    game::GameController* game = game::GameController::Instance();
    if (game && game::GameController::CanPlay) {
      if (watcher.FramesPlayed(world) > kMostAttemptFrames) {
        if (next - lastButtonTap >= kButtonPause) {
          if (auto at = ButtonToPress(world)) feed.Tap(next, *at, 1);
          lastButtonTap = next;
        }
      } else if (player->ShouldTap(world)) {
        feed.KeyPress(next, engine::Key::Space);
        feed.KeyRelease(next, engine::Key::Space);
      }
    } else if (game && !watcher.Playing() && next - lastButtonTap >= kButtonPause) {
      // A screen is up: the start screen, or the win or lose screen once its button can be
      // pressed (the reward panel's continue waits for its count).
      const bool startScreen = game->UIController() && game->UIController()->StartScreenEnabled();
      if (options.census && startScreen) {
        if (startScreenSince < 0) startScreenSince = next;
        const int64_t waited = next - startScreenSince;
        const bool draining = world.PendingDestroyCount() > 0 && waited < kCensusMostDrain;
        if (waited < kCensusSettle || draining) {
          world.Step(kFrameStep);
          if (recorder) recorder->AfterStep(world, std::nullopt);
          continue;
        }
        const std::string level =
            game->LevelController() ? game->LevelController()->CurrentLevelName() : "";
        const Census census = TakeCensus(world);
        auto [first, isNew] = firstVisit.emplace(level, census);
        if (!isNew && !(census == first->second)) {
          engine::Log::Error(
              fmt::format("autoplay: after {} attempts, {} holds {}; its first visit held {}",
                          summary.attempts, level, census.Text(), first->second.Text()));
          return 1;
        }
        if (summary.attempts % 100 == 0 || isNew) {
          fmt::print("census: after {} attempts, {}: {}\n", summary.attempts, level, census.Text());
        }
      }
      if (auto at = ButtonToPress(world)) {
        startScreenSince = -1;
        feed.Tap(next, *at, 1);
        lastButtonTap = next;
      }
    }

    world.Step(kFrameStep);
    std::optional<AttemptResult> ended = watcher.AfterStep(world);
    if (recorder) recorder->AfterStep(world, ended);
    const int64_t frame = world.GetTime().FrameCount();
    if (watcher.Playing()) lastActivity = frame;
    if (ended) {
      lastActivity = frame;
      summary.Add(*ended);
      fmt::print("{}\n", Describe(*ended));
      player->NewAttempt();
    }
    if (frame - lastActivity > kMostIdleFrames) {
      engine::Log::Error(fmt::format(
          "autoplay: no attempt started for {} s of game time; the game gives the bot nothing "
          "to press",
          kMostIdleFrames / 60));
      return 1;
    }
  }

  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double game = world.GetTime().Elapsed();
  fmt::print("autoplay: {} attempts: {} won, {} lost, {} given up; {} gems earned; {} frames\n",
             summary.attempts, summary.won, summary.lost, summary.restarted, summary.gems,
             world.GetTime().FrameCount());
  fmt::print("autoplay: player {}, seed {}\n", options.player, options.seed);
  for (const auto& [file, level] : summary.levels) {
    const std::string first =
        level.firstWin ? fmt::format("first on try {}", level.firstWin) : "never won";
    fmt::print("autoplay: {} won {} times in {} attempts ({}); {} given up\n", file, level.wins,
               level.attempts, first, level.givenUp);
  }
  fmt::print("autoplay: {:.1f} s of game time in {:.2f} s ({:.0f}x real time)\n", game, wall,
             wall > 0.0 ? game / wall : 0.0);

  if (recorder) {
    recorder->Finish(world);
    if (auto written = WriteSession(record, options.record); !written) {
      engine::Log::Error(written.error());
      return 1;
    }
    fmt::print("autoplay: session written to {}\n", options.record);
  }
  return 0;
}

int RunReplay(const Options& options) {
  auto read = ReadSession(options.replay);
  if (!read) {
    fmt::print(stderr, "washer: --replay: {}\n", read.error());
    return kUsageExitStatus;
  }
  const SessionRecord& record = read.value();
  InstallProgress(record);
  engine::Random::Seed(record.seed);
  ProbeThisMachineOnly();
  if (!record.level.empty()) {
    auto level = LoadLevelFile(record.level);
    if (!level) {
      fmt::print(stderr, "washer: --replay: {}\n", level.error());
      return kUsageExitStatus;
    }
    game::LevelController::UseLevelList({engine::TemplateRef(record.level, level.value())});
  }

  engine::World world;
  engine::RenderSystem& render = engine::RenderSystem::Of(world);
  render.SetViewportSize(kScreenWidth, kScreenHeight);
  engine::InputSystem::Of(world).SetFeed(std::make_unique<engine::ScriptedInputFeed>(record.input));
  bool reached = false;
  if (!BootGame(world, reached)) return 1;

  AttemptWatcher watcher;
  std::vector<AttemptResult> attempts;
  size_t nextViewport = 0;
  for (int64_t frame = 1; frame <= record.frames; ++frame) {
    while (nextViewport < record.viewports.size() &&
           record.viewports[nextViewport].frame <= frame) {
      render.SetViewportSize(record.viewports[nextViewport].width,
                             record.viewports[nextViewport].height);
      ++nextViewport;
    }
    world.Step(kFrameStep);
    if (auto ended = watcher.AfterStep(world)) attempts.push_back(*ended);
  }

  engine::Vec2 machine{0.0f};
  const bool hasMachine = MachinePosition(world, machine);
  bool matches = attempts.size() == record.attempts.size();
  for (size_t i = 0; matches && i < attempts.size(); ++i) {
    matches = SameAttempt(attempts[i], record.attempts[i]);
  }
  // A session that does not say what it came to cannot be compared, so it does not match.
  if (!record.hasAttempts || !record.hasMachine) {
    engine::Log::Error(fmt::format(
        "--replay: {} does not say what the run came to (no {}), so it cannot be compared",
        options.replay, record.hasAttempts ? "\"machine\"" : "\"attempts\""));
    matches = false;
  }
  matches = matches && hasMachine && SameBits(machine.x, record.machine.x) &&
            SameBits(machine.y, record.machine.y);

  nlohmann::json result{{"frames", world.GetTime().FrameCount()},
                        {"attempts", nlohmann::json::array()},
                        {"matchesRecording", matches}};
  for (const AttemptResult& attempt : attempts) result["attempts"].push_back(AttemptJson(attempt));
  if (!attempts.empty()) {
    const AttemptResult& last = attempts.back();
    result["outcome"] = last.outcome;
    result["level"] = last.levelNumber;
    result["gems"] = last.gems;
    result["clothes"] = last.clothes;
    result["multiplier"] = last.multiplier;
  } else {
    result["outcome"] = game::GameController::CanPlay ? "playing" : "not started";
  }
  if (hasMachine) {
    result["machine"] = {fmt::format("{:a}", machine.x), fmt::format("{:a}", machine.y)};
  }
  fmt::print("{}\n", result.dump());
  if (!matches) {
    engine::Log::Error(fmt::format("--replay: {} did not come out as recorded", options.replay));
    return 1;
  }
  return 0;
}

}  // namespace washer
