// The store built without its checkpoint thread (the web build): every commit is reported to
// the listener, a failed write is not, and the WAL is copied back and started over inline, so it
// stays bounded with no thread.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

#if !WASHER_PREFS_CHECKPOINT_THREAD

int g_commits = 0;

class SqlitePrefsInlineTest : public ::testing::Test {
 protected:
  SqlitePrefsInlineTest() {
    g_commits = 0;
    SqlitePrefsStore::SetCommitListener([] { ++g_commits; });
  }
  ~SqlitePrefsInlineTest() override { SqlitePrefsStore::SetCommitListener(nullptr); }

  std::unique_ptr<PrefsStore> Open() {
    PrefsOpenResult result = SqlitePrefsStore::Open(_folder / "prefs.sqlite3");
    EXPECT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    return std::move(result.store);
  }

  test::TempFolder _folder;
  LogCapture _log;
};

TEST_F(SqlitePrefsInlineTest, EveryCommitIsReportedAndAFailedWriteIsNot) {
  auto store = Open();
  const int afterOpen = g_commits;
  store->SetInt("GemsCount", 3);
  EXPECT_EQ(g_commits, afterOpen + 1);
  store->SetFloat("MusicVolume", 0.5f);
  store->SetString("Name", "drum");
  store->DeleteKey("Name");
  EXPECT_EQ(g_commits, afterOpen + 4);
  const std::vector<PrefsWrite> batch = {PrefsWrite::Int("A", 1), PrefsWrite::Int("B", 2),
                                         PrefsWrite::Int("C", 3)};
  store->WriteBatch(batch);
  EXPECT_EQ(g_commits, afterOpen + 5) << "a batch is one commit";
  store->DeleteAll();
  EXPECT_EQ(g_commits, afterOpen + 6);

  // Another program holds the write lock: the write fails (one error line) and is not reported.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((_folder / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const int before = g_commits;
  store->SetInt("GemsCount", 4);
  EXPECT_EQ(g_commits, before);
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store->SetInt("GemsCount", 5);
  EXPECT_EQ(g_commits, before + 1);
  EXPECT_EQ(_log.Count(LogLevel::Warning), 0u) << "no warning about a missing thread";
}

TEST_F(SqlitePrefsInlineTest, TheWalIsCheckpointedAndStartsOverWithoutAThread) {
  auto store = Open();
  const fs::path wal = _folder / "prefs.sqlite3-wal";
  // Far more commits than SQLite's checkpoint size (1000 frames): the WAL must start over.
  uintmax_t largest = 0;
  for (int i = 0; i < 3000; ++i) {
    store->SetInt("Counter", i);
    largest = std::max(largest, fs::file_size(wal));
  }
  EXPECT_EQ(store->GetInt("Counter"), 2999);
  // 1000 frames of a 4 KiB page and some headers; an unbounded WAL would be ~3000 frames.
  EXPECT_LT(largest, 1100u * 4120u) << "the WAL grew without a checkpoint";
  store.reset();
  store = Open();
  EXPECT_EQ(store->GetInt("Counter"), 2999);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

#else

TEST(SqlitePrefsInlineTest, TheThreadedBuildNeverCallsTheCommitListener) {
  static int commits = 0;
  SqlitePrefsStore::SetCommitListener([] { ++commits; });
  test::TempFolder folder;
  {
    PrefsOpenResult result = SqlitePrefsStore::Open(folder / "prefs.sqlite3");
    result.store->SetInt("GemsCount", 1);
  }
  SqlitePrefsStore::SetCommitListener(nullptr);
  EXPECT_EQ(commits, 0);
}

#endif

}  // namespace
}  // namespace engine
