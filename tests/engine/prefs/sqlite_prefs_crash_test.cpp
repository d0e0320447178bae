// Killing the game at any moment never damages the store nor loses a finished write.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/support/killed_writer.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Kills a writer again and again, then checks that the SQLite file is sound and still holds what
// was written. The open callback opens the store and returns a function that writes a number under
// one key. The read callback checks the file first, then opens it through the store and returns
// the number under that key.
constexpr const char* kKey = "Counter";

// Gives "ok" for a sound database, otherwise the first problem found or an error text. Without the
// CREATE flag, a missing file fails to open instead of being made.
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
  test::TempFolder folder;
  const fs::path path = folder / "prefs.sqlite3";
  LogCapture log;
  // Declared out here because the returned function uses the store after open has returned.
  std::unique_ptr<PrefsStore> childStore;

  auto open = [&]() -> std::function<void(int32_t)> {
    PrefsOpenResult result = SqlitePrefsStore::Open(path);
    if (result.outcome != PrefsOpenOutcome::Opened) _exit(3);
    childStore = std::move(result.store);
    return [&](int32_t value) { childStore->SetInt(kKey, value); };
  };
  bool fileSeen = false;
  auto read = [&]() -> int32_t {
    if (fs::exists(path)) {
      fileSeen = true;
      EXPECT_EQ(QuickCheck(path), "ok");
    } else {
      // Killed before the store made its file (a slow start, e.g. under a sanitizer).
      EXPECT_FALSE(fileSeen) << "the file went away";
    }
    // Recovered would mean an empty store had replaced the file, so only Opened passes.
    PrefsOpenResult result = SqlitePrefsStore::Open(path);
    EXPECT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    return result.store->GetInt(kKey);
  };

  const test::KillSummary summary = test::KillWriterRepeatedly({60, 20261223}, open, read);

  EXPECT_EQ(summary.lost, 0) << "of 60 kills";
  // With no writes at all, zero losses would prove nothing.
  EXPECT_GT(summary.writes, 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
        << "moved aside: " << entry.path();
  }
}

}  // namespace
}  // namespace engine
