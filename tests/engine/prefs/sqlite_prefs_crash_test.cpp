// Killing the game at any moment never damages the store nor loses a finished write.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "Counter";

// The child: writes start, start + 1, ... to one key and reports each value on `out` only
// after SetInt has returned. Never returns.
[[noreturn]] void WriteForever(const fs::path& path, int32_t start, int out) {
  PrefsOpenResult result = SqlitePrefsStore::Open(path);
  if (result.outcome != PrefsOpenOutcome::Opened) _exit(3);
  for (int32_t value = start;; ++value) {
    result.store->SetInt(kKey, value);
    if (write(out, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(4);
  }
}

// Reads one reported value, waiting at most a few seconds; false at end of stream or timeout.
bool ReadReported(int in, int32_t& value, int timeoutMs) {
  pollfd poller{in, POLLIN, 0};
  if (poll(&poller, 1, timeoutMs) <= 0) return false;
  return read(in, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

std::string QuickCheck(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

TEST(SqlitePrefsCrashTest, KillingAWriterAtRandomMomentsKeepsTheStoreSoundAndCurrent) {
  constexpr int kKills = 60;
  test::TempFolder folder;
  const fs::path path = folder / "prefs.sqlite3";
  LogCapture log;
  std::mt19937 random(20261223);
  // How many finished writes to wait for, then how long to let the child run on before the kill.
  // Zero writes lands some kills while the child is still opening (or creating) the file.
  std::uniform_int_distribution<int> writesBeforeKill(0, 40);
  std::uniform_int_distribution<int> delayMicroseconds(0, 3000);

  int32_t lastFinished = 0;  // the store starts empty, which reads as 0
  int64_t totalWrites = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill #" + std::to_string(kill));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      WriteForever(path, lastFinished + 1, pipeEnds[1]);
    }
    close(pipeEnds[1]);

    const int waitFor = writesBeforeKill(random);
    int32_t value = 0;
    bool childAlive = true;
    for (int i = 0; i < waitFor && childAlive; ++i) {
      childAlive = ReadReported(pipeEnds[0], value, 10000);
      if (childAlive) {
        lastFinished = value;
        ++totalWrites;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(childAlive) << "the writer died by itself";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer exited with status " << status;
    // What was reported before the kill is finished; the pipe then closes.
    while (ReadReported(pipeEnds[0], value, 10000)) {
      lastFinished = value;
      ++totalWrites;
    }
    close(pipeEnds[0]);

    if (fs::exists(path)) {
      ASSERT_EQ(QuickCheck(path), "ok");
    } else {
      // Killed before the store made its file (a slow start, e.g. under a sanitizer).
      ASSERT_EQ(lastFinished, 0) << "writes finished but there is no file";
    }
    PrefsOpenResult result = SqlitePrefsStore::Open(path);
    ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    const int32_t stored = result.store->GetInt(kKey);
    // The last finished write is there; at most the one write in flight went in as well.
    ASSERT_GE(stored, lastFinished);
    ASSERT_LE(stored, lastFinished + 1);
    lastFinished = stored;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
        << "moved aside: " << entry.path();
  }
  EXPECT_GT(totalWrites, 0);
}

}  // namespace
}  // namespace engine
