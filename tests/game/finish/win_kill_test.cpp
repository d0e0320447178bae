// The game killed at and around a win, hundreds of times, on its preferences file: whatever
// the moment, the file holds a progress the game could have reached, so never a win without
// its reward or its next level, and never less than the last write that returned.
//
// Each round forks a player that opens the game on the file and plays won and lost attempts
// without end, telling the parent as each write begins and as each step of its play ends. The
// parent kills it (most often just after the win's write began), reads the file, and checks
// it against the states the play goes through.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/prefs/prefs.h"
#include "engine/prefs/sqlite_prefs_store.h"
#include "finish_test_support.h"
#include "game/finish/victory_zone.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/ui/ui_controller.h"

namespace Plinth {
inline void PrintTo(const DataContainer::Progress& p, std::ostream* out) {
  *out << "level " << p.levelNumber << ", gems " << p.gemsCount << ", index " << p.prefabIndex;
}
}  // namespace Plinth

namespace game::test {
namespace {

namespace fs = std::filesystem;
using Saved = Plinth::DataContainer::Progress;

// The player's play, repeated without end: a won attempt, then a lost one.
enum class Action { Start, PickUpGem, EnterFinish, ReachWinScreen, Continue, Lose, Restart };
constexpr std::array kCycle = {Action::Start,       Action::PickUpGem,      Action::PickUpGem,
                               Action::EnterFinish, Action::ReachWinScreen, Action::Continue,
                               Action::Start,       Action::PickUpGem,      Action::Lose,
                               Action::Restart};
constexpr size_t kWinStep = 3;  // EnterFinish
// Two copies of the finish line, so every win moves the level index on.
const std::vector<std::string> kLevels = {"finish_line", "finish_line"};
// Carried into every won attempt: 6 of the level's 24 clothes, x2; the finish pays 12 for them
// and brings the attempt's gems to twice their count.
constexpr int kClothes = 6;
constexpr int32_t kClothesReward = 12;
constexpr int kMultiplier = 2;

// What the stored progress is after each step, from the progress the game opened on.
class Model {
 public:
  explicit Model(Saved start) : _saved(start) {}
  [[nodiscard]] const Saved& Now() const { return _saved; }
  void Apply(Action action) {
    switch (action) {
      case Action::Start:
        _attemptGems = 0;
        break;
      case Action::PickUpGem:
        ++_saved.gemsCount;
        ++_attemptGems;
        break;
      case Action::EnterFinish:
        ++_saved.levelNumber;
        _saved.gemsCount += kClothesReward + _attemptGems * (kMultiplier - 1);
        _saved.prefabIndex = (_saved.prefabIndex + 1) % static_cast<int32_t>(kLevels.size());
        break;
      case Action::Restart:  // after the loss: the attempt's gems are taken back
        _saved.gemsCount -= _attemptGems;
        break;
      case Action::ReachWinScreen:
      case Action::Continue:
      case Action::Lose:
        break;
    }
  }

 private:
  Saved _saved;
  int32_t _attemptGems = 0;
};

// What the player tells the parent: a step that ended (its number, from 0), or a write that
// begins (-1 for the first, -2 for the next, ...).
int32_t StepEnded(int64_t step) {
  return static_cast<int32_t>(step);
}
int32_t WriteBegins(int64_t write) {
  return static_cast<int32_t>(-1 - write);
}

// The file store, telling `out` as each write begins.
class ReportingStore final : public engine::PrefsStore {
 public:
  ReportingStore(std::unique_ptr<engine::PrefsStore> file, int out)
      : _file(std::move(file)), _out(out) {}

  void SetInt(std::string_view key, int32_t value) override {
    Begin();
    _file->SetInt(key, value);
  }
  void SetFloat(std::string_view key, float value) override {
    Begin();
    _file->SetFloat(key, value);
  }
  void SetString(std::string_view key, std::string_view value) override {
    Begin();
    _file->SetString(key, value);
  }
  void WriteBatch(std::span<const engine::PrefsWrite> writes) override {
    Begin();
    _file->WriteBatch(writes);
  }
  [[nodiscard]] bool HasKey(std::string_view key) const override { return _file->HasKey(key); }
  void DeleteKey(std::string_view key) override {
    Begin();
    _file->DeleteKey(key);
  }
  void DeleteAll() override {
    Begin();
    _file->DeleteAll();
  }

 protected:
  // The file store's own lookups are not reachable from here; a value that is there reads the
  // same whatever default is given.
  [[nodiscard]] std::optional<int32_t> FindInt(std::string_view key) const override {
    const int32_t value = _file->GetInt(key, 0);
    return value == _file->GetInt(key, 1) ? std::optional(value) : std::nullopt;
  }
  [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override {
    const float value = _file->GetFloat(key, 0.0f);
    return std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(_file->GetFloat(key, 1.0f))
               ? std::optional(value)
               : std::nullopt;
  }
  [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override {
    std::string value = _file->GetString(key, "a");
    return value == _file->GetString(key, "b") ? std::optional(std::move(value)) : std::nullopt;
  }

 private:
  void Begin() {
    const int32_t message = WriteBegins(_writes++);
    if (::write(_out, &message, sizeof message) != static_cast<ssize_t>(sizeof message)) _exit(4);
  }

  std::unique_ptr<engine::PrefsStore> _file;
  int _out;
  int64_t _writes = 0;
};

// Reads one message, waiting at most `timeoutMs`; false at the end of the stream or timeout.
bool ReadMessage(int in, int32_t& message, int timeoutMs) {
  pollfd poller{in, POLLIN, 0};
  if (poll(&poller, 1, timeoutMs) <= 0) return false;
  return read(in, &message, sizeof message) == static_cast<ssize_t>(sizeof message);
}

class WinKillTest : public FinishTest {
 protected:
  WinKillTest() : _path(_dataFolder / "prefs.sqlite3") {}

  // The progress in the file, read as the game opens it.
  [[nodiscard]] Saved ReadFile() const {
    engine::PrefsOpenResult opened = engine::SqlitePrefsStore::Open(_path);
    EXPECT_EQ(opened.outcome, engine::PrefsOpenOutcome::Opened) << opened.error;
    const engine::PrefsStore& file = *opened.store;
    return Saved{file.GetInt("LevelNumber", 1), file.GetInt("GemsCount", 0),
                 file.GetInt("PrefabIndex", 0)};
  }

  // The player, in the child: opens the game on the file and plays the cycle without end.
  // Anything unexpected ends it with a status of its own (the parent only ever kills it).
  [[noreturn]] void PlayForever(int out) {
    engine::PrefsOpenResult opened = engine::SqlitePrefsStore::Open(_path);
    if (opened.outcome != engine::PrefsOpenOutcome::Opened) _exit(3);
    engine::SetPrefsStore(std::make_unique<ReportingStore>(std::move(opened.store), out));
    NewWorld(/*keepStore=*/true, /*keepParsed=*/true);
    OpenFinishLine(kLevels);
    if (!GameController::Instance()) _exit(5);
    for (int64_t step = 0;; ++step) {
      Play(kCycle[static_cast<size_t>(step) % kCycle.size()]);
      const int32_t message = StepEnded(step);
      if (::write(out, &message, sizeof message) != static_cast<ssize_t>(sizeof message)) {
        _exit(4);
      }
    }
  }

  void Play(Action action) {
    switch (action) {
      case Action::Start:
        GameTest::StartLevel();
        for (int i = 0; i < kClothes; ++i) Hud().IncreaseClothCounter();
        break;
      case Action::PickUpGem:
        Hud().ChangeGemBalance(1);
        break;
      case Action::EnterFinish: {
        VictoryZone* zone = Game().LevelController()->CurrentSettings()->VictoryZone();
        for (int frame = 0; frame < 180 && !zone->Finished(); ++frame) GameTest::Step();
        if (!zone->Finished()) _exit(6);
        break;
      }
      case Action::ReachWinScreen:
        for (int frame = 0; frame < 1200 && !Hud().WinScreenEnabled(); ++frame) GameTest::Step();
        if (!Hud().WinScreenEnabled()) _exit(7);
        break;
      case Action::Continue:
      case Action::Restart:
        Game().Restart();
        break;
      case Action::Lose:
        GameTest::Step(3);
        Game().Lose();
        break;
    }
  }

  fs::path _path;
};

TEST_F(WinKillTest, AKillAtAnyMomentAroundAWinKeepsAStateTheGameCouldHaveReached) {
  constexpr int kKills = 200;
  std::mt19937 random(20240521);
  std::uniform_int_distribution<int> mode(0, 9);
  std::uniform_int_distribution<int> microsecondsIntoTheWin(0, 100);
  std::uniform_int_distribution<int64_t> anyStep(0, 2 * static_cast<int64_t>(kCycle.size()) - 1);
  std::uniform_int_distribution<int> microsecondsAfterAStep(0, 3000);
  std::uniform_int_distribution<int> microsecondsIntoTheStart(0, 30000);

  // Every player reads the game's files as this process parsed them, once, here.
  OpenFinishLine(kLevels);
  NewWorld(/*keepStore=*/false, /*keepParsed=*/true);

  // The file the game starts from: a player on level 3 with 40 gems.
  Saved saved{3, 40, 0};
  {
    engine::PrefsOpenResult opened = engine::SqlitePrefsStore::Open(_path);
    ASSERT_EQ(opened.outcome, engine::PrefsOpenOutcome::Opened) << opened.error;
    engine::SetPrefsStore(std::move(opened.store));
    StoreProgress(saved.levelNumber, saved.gemsCount, saved.prefabIndex);
    engine::SetPrefsStore(nullptr);  // closed before any player opens it
  }

  int killsAfterTheWinBegan = 0;  // killed once the win's write had begun
  int killsInTheWin = 0;          // of those, before the step that stores the win ended
  int winsKept = 0;               // of those, the ones whose file holds the win
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill #" + std::to_string(kill) + " from " + ::testing::PrintToString(saved));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ends[0]);
      PlayForever(ends[1]);
    }
    close(ends[1]);

    // Where to kill: mostly just after the win's write began, else a little after any step
    // of two cycles, else somewhere while the game opens.
    const int chosen = mode(random);
    const bool atTheWin = chosen < 6;
    const bool whileOpening = chosen == 9;
    const int64_t afterStep = atTheWin ? static_cast<int64_t>(kWinStep) - 1 : anyStep(random);
    int64_t stepsEnded = 0;
    bool winWriteBegun = false;
    bool childAlive = true;
    int32_t message = 0;
    if (whileOpening) {
      std::this_thread::sleep_for(std::chrono::microseconds(microsecondsIntoTheStart(random)));
    } else {
      while (childAlive) {
        childAlive = ReadMessage(ends[0], message, 20000);
        if (!childAlive) break;
        if (message >= 0) {
          stepsEnded = int64_t{message} + 1;
          if (!atTheWin && message == afterStep) break;
        } else if (atTheWin && stepsEnded == kWinStep) {
          winWriteBegun = true;  // the first write of the step that enters the finish
          break;
        }
      }
      const int delay = atTheWin ? microsecondsIntoTheWin(random) : microsecondsAfterAStep(random);
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(childAlive) << "the player stopped telling";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the player ended by itself, status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // Steps that ended before the kill are done; the stream then ends.
    while (ReadMessage(ends[0], message, 20000)) {
      if (message >= 0) stepsEnded = int64_t{message} + 1;
    }
    close(ends[0]);

    // The file holds the state after the steps that ended, or after the one in flight.
    Model model(saved);
    for (int64_t step = 0; step < stepsEnded; ++step) {
      model.Apply(kCycle[static_cast<size_t>(step) % kCycle.size()]);
    }
    const Saved ended = model.Now();
    model.Apply(kCycle[static_cast<size_t>(stepsEnded) % kCycle.size()]);
    const Saved inFlight = model.Now();
    const Saved stored = ReadFile();
    ASSERT_TRUE(stored == ended || stored == inFlight)
        << "stored " << ::testing::PrintToString(stored) << " after " << stepsEnded
        << " steps; expected " << ::testing::PrintToString(ended) << " or "
        << ::testing::PrintToString(inFlight);
    if (winWriteBegun) ++killsAfterTheWinBegan;
    if (winWriteBegun && stepsEnded == kWinStep) {
      ++killsInTheWin;
      if (stored == inFlight) ++winsKept;
    }
    saved = stored;
  }
  // Over half the kills came once the win's write had begun (the seed fixes how many). How
  // many of them landed before the step ended, and how many of those found the win stored,
  // depends on this machine's timing.
  EXPECT_GT(killsAfterTheWinBegan, kKills / 3);
  std::cout << "kills: " << kKills << ", after the win's write began: " << killsAfterTheWinBegan
            << ", of them before its step ended: " << killsInTheWin << " (the win stored in "
            << winsKept << ")\n";
  EXPECT_EQ(_log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace game::test
