// The SQLite store's own promises: the file persists, writes reach it at once, values are
// typed, and a file that is not a sound store is kept aside and replaced.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/prefs/prefs.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A plain SQLite connection, to look at the file the way another tool would.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &_db), SQLITE_OK) << path;
  }
  ~RawDb() { sqlite3_close(_db); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  // The first column of the first row as text ("" when there is none).
  std::string Text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    std::string result;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return result;
  }

 private:
  sqlite3* _db = nullptr;
};

// A valid store at `path` holding `count` string entries, closed again.
void MakeStoreWithEntries(const fs::path& path, int count) {
  PrefsOpenResult result = SqlitePrefsStore::Open(path);
  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
  for (int i = 0; i < count; ++i) {
    result.store->SetString("entry" + std::to_string(i),
                            std::string(200, static_cast<char>('a' + i % 26)));
  }
}

class SqlitePrefsStoreTest : public ::testing::Test {
 protected:
  fs::path PrefsPath() const { return _folder / "prefs.sqlite3"; }

  std::unique_ptr<PrefsStore> OpenExpectingSuccess() {
    PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
    EXPECT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    EXPECT_TRUE(result.error.empty()) << result.error;
    return std::move(result.store);
  }

  // Every name in the folder, sorted.
  std::vector<std::string> FolderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(_folder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempFolder _folder;
  LogCapture _log;
};

TEST_F(SqlitePrefsStoreTest, ValuesSurviveClosingAndReopening) {
  {
    auto store = OpenExpectingSuccess();
    store->SetInt("LevelNumber", 17);
    store->SetFloat("MusicVolume", 0.1f);
    store->SetFloat("MasterVolume", -0.0f);
    store->SetString("Json", "{\"a\":[1,2,3]}");
    store->SetString("Gone", "soon");
    store->SetInt("Retyped", 5);
    store->SetString("Retyped", "five");
    store->DeleteKey("Gone");
  }
  auto store = OpenExpectingSuccess();
  EXPECT_EQ(store->GetInt("LevelNumber"), 17);
  EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("MusicVolume")), std::bit_cast<uint32_t>(0.1f));
  EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("MasterVolume", 1.0f)), 0x80000000u);
  EXPECT_EQ(store->GetString("Json"), "{\"a\":[1,2,3]}");
  EXPECT_FALSE(store->HasKey("Gone"));
  EXPECT_EQ(store->GetString("Retyped"), "five");
  EXPECT_EQ(store->GetInt("Retyped", -1), -1);

  store->DeleteAll();
  store.reset();
  store = OpenExpectingSuccess();
  EXPECT_FALSE(store->HasKey("LevelNumber"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

// Write-through: another connection sees each write as soon as the call returns, with no
// close or save in between.
TEST_F(SqlitePrefsStoreTest, EveryWriteIsInTheFileWhenTheCallReturns) {
  auto writer = OpenExpectingSuccess();
  auto reader = OpenExpectingSuccess();
  writer->SetInt("GemsCount", 12);
  EXPECT_EQ(reader->GetInt("GemsCount"), 12);
  writer->SetFloat("MusicVolume", 0.3f);
  EXPECT_EQ(reader->GetFloat("MusicVolume"), 0.3f);
  writer->SetString("Name", "drum");
  EXPECT_EQ(reader->GetString("Name"), "drum");
  writer->DeleteKey("GemsCount");
  EXPECT_FALSE(reader->HasKey("GemsCount"));
  writer->DeleteAll();
  EXPECT_FALSE(reader->HasKey("Name"));
}

// A store whose writes fail (here another program holds the write lock) says so once, not once
// per frame, keeps serving reads, and picks up again when writing works.
TEST_F(SqlitePrefsStoreTest, FailingWritesAreLoggedOnceUntilWritingWorksAgain) {
  auto store = OpenExpectingSuccess();
  store->SetInt("GemsCount", 1);
  {
    RawDb other(PrefsPath());
    other.Exec("BEGIN IMMEDIATE");
    store->SetInt("GemsCount", 2);
    store->SetFloat("MusicVolume", 0.5f);
    EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
    const std::string line = _log.Lines().back().message;
    EXPECT_NE(line.find(PrefsPath().string()), std::string::npos) << line;
    EXPECT_NE(line.find("GemsCount"), std::string::npos) << line;
    EXPECT_EQ(store->GetInt("GemsCount"), 1);
    other.Exec("ROLLBACK");
  }
  store->SetInt("GemsCount", 3);
  EXPECT_EQ(store->GetInt("GemsCount"), 3);
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
}

// Values are kept as SQL integers, reals and texts, so floats never pass through decimal text.
TEST_F(SqlitePrefsStoreTest, FileHoldsTypedValuesInOneTableWithAWalJournal) {
  {
    auto store = OpenExpectingSuccess();
    store->SetInt("i", -3);
    store->SetFloat("f", 0.1f);
    store->SetString("s", "text");
    store->SetFloat("nan", std::bit_cast<float>(0x7fc00001u));
    RawDb raw(PrefsPath());
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("SELECT group_concat(name) FROM sqlite_schema WHERE type = 'table'"),
              "prefs");
    EXPECT_EQ(raw.Text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 'i'"),
              "int:integer");
    EXPECT_EQ(raw.Text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 'f'"),
              "float:real");
    EXPECT_EQ(raw.Text("SELECT value = CAST(0.1 AS REAL) FROM prefs WHERE key = 'f'"), "0")
        << "0.1f is stored as the float's exact value, not the decimal 0.1";
    EXPECT_EQ(raw.Text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 's'"),
              "string:text");
    EXPECT_EQ(raw.Text("SELECT kind FROM prefs WHERE key = 'nan'"), "float");
  }
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

TEST_F(SqlitePrefsStoreTest, OpenCreatesMissingFolders) {
  const fs::path path = _folder / "a" / "b" / "prefs.sqlite3";
  PrefsOpenResult result = SqlitePrefsStore::Open(path);
  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
  result.store->SetInt("LevelNumber", 2);
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(dynamic_cast<SqlitePrefsStore&>(*result.store).Path(), path);
}

TEST_F(SqlitePrefsStoreTest, DefaultPathIsInTheDataFolder) {
  const fs::path previous = DataDirectory();
  SetDataDirectory(_folder / "data");
  EXPECT_EQ(SqlitePrefsStore::DefaultPath(), _folder / "data" / "prefs.sqlite3");
  {
    PrefsOpenResult result = SqlitePrefsStore::Open();
    EXPECT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    result.store->SetInt("LevelNumber", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(_folder / "data" / "prefs.sqlite3"));
  SetDataDirectory(previous);
}

// A crash can leave a file SQLite created but never wrote: that is a new store, not damage.
TEST_F(SqlitePrefsStoreTest, EmptyFileIsTakenAsANewStore) {
  test::WriteFile(PrefsPath(), "");
  auto store = OpenExpectingSuccess();
  store->SetInt("LevelNumber", 4);
  EXPECT_EQ(store->GetInt("LevelNumber"), 4);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(FolderContents().size(), 3u) << "only the file, its -wal and -shm";
}

// --- Recovery from files that are not a sound store -------------------------------------------

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> damage;
  const char* causePart;  // what the error line must say about the cause
};

const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const fs::path& path) {
       std::string bytes;
       for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
       test::WriteFile(path, bytes);
     },
     "not a database"},
    {"AnotherProgramsDatabase",
     [](const fs::path& path) {
       RawDb raw(path);
       raw.Exec(
           "CREATE TABLE settings (name TEXT, value INTEGER); "
           "INSERT INTO settings VALUES ('volume', 3)");
     },
     "not a preferences store"},
    {"OurTableWithAnotherLayout",
     [](const fs::path& path) {
       MakeStoreWithEntries(path, 3);
       RawDb raw(path);
       raw.Exec("ALTER TABLE prefs ADD COLUMN note TEXT");
     },
     "unexpected columns"},
    {"StoreOfAnotherSchemaVersion",
     [](const fs::path& path) {
       MakeStoreWithEntries(path, 3);
       RawDb raw(path);
       raw.Exec("PRAGMA user_version = 7");
     },
     "version 7"},
    {"TruncatedFile",
     [](const fs::path& path) {
       MakeStoreWithEntries(path, 300);
       fs::resize_file(path, fs::file_size(path) / 2);
     },
     "malformed"},
    {"PageOverwrittenInTheMiddle",
     [](const fs::path& path) {
       MakeStoreWithEntries(path, 300);
       std::string bytes = test::ReadFile(path);
       ASSERT_GT(bytes.size(), 5u * 4096u);
       for (size_t i = 3 * 4096 + 100; i < 3 * 4096 + 400; ++i) bytes[i] = '\xff';
       test::WriteFile(path, bytes);
     },
     "quick_check"},
};

class RecoveryTest : public SqlitePrefsStoreTest,
                     public ::testing::WithParamInterface<DamageCase> {};

TEST_P(RecoveryTest, UnusableFileIsKeptAsideAndReplacedByAnEmptyStore) {
  const DamageCase& damage = GetParam();
  damage.damage(PrefsPath());
  ASSERT_FALSE(HasFatalFailure());
  const std::string original = test::ReadFile(PrefsPath());
  _log.Sink().Clear();

  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());

  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Recovered) << result.error;
  // The old file is kept, untouched, under a dated name beside the new one.
  EXPECT_EQ(result.movedTo.parent_path(), PrefsPath().parent_path());
  EXPECT_TRUE(std::regex_match(result.movedTo.filename().string(),
                               std::regex(R"(prefs\.sqlite3\.corrupt-\d{8}T\d{6}Z)")))
      << result.movedTo;
  EXPECT_EQ(test::ReadFile(result.movedTo), original);
  // One error line, naming the file, where it went and why.
  ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
  const std::string line = _log.Lines().back().message;
  EXPECT_EQ(line, result.error);
  EXPECT_NE(line.find(PrefsPath().string()), std::string::npos) << line;
  EXPECT_NE(line.find(result.movedTo.string()), std::string::npos) << line;
  EXPECT_NE(line.find(damage.causePart), std::string::npos) << line;
  // The new store is empty, works, and is a sound file the next launch opens quietly.
  EXPECT_FALSE(result.store->HasKey("entry0"));
  result.store->SetInt("LevelNumber", 6);
  result.store.reset();
  auto reopened = OpenExpectingSuccess();
  EXPECT_EQ(reopened->GetInt("LevelNumber"), 6);
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damage, RecoveryTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsStoreTest, FolderInPlaceOfTheFileIsMovedAside) {
  fs::create_directory(PrefsPath());
  test::WriteFile(PrefsPath() / "inside.txt", "keep me");

  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());

  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Recovered) << result.error;
  EXPECT_EQ(test::ReadFile(result.movedTo / "inside.txt"), "keep me");
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  result.store->SetString("Name", "ok");
  EXPECT_EQ(result.store->GetString("Name"), "ok");
}

// A stale -wal left beside a new file would be replayed into it, so the companions go along.
TEST_F(SqlitePrefsStoreTest, CompanionFilesAreMovedAsideWithTheFile) {
  test::WriteFile(PrefsPath(), std::string(4096, 'x'));
  test::WriteFile(_folder / "prefs.sqlite3-wal", "old wal");
  test::WriteFile(_folder / "prefs.sqlite3-shm", "old shm");

  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());

  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Recovered) << result.error;
  fs::path wal = result.movedTo;
  wal += "-wal";
  fs::path shm = result.movedTo;
  shm += "-shm";
  EXPECT_EQ(test::ReadFile(wal), "old wal");
  EXPECT_TRUE(fs::exists(shm)) << "the -shm index goes too (SQLite rebuilds its content on open)";
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  result.store->SetInt("LevelNumber", 1);
  EXPECT_EQ(result.store->GetInt("LevelNumber"), 1);
}

TEST_F(SqlitePrefsStoreTest, RepeatedRecoveriesKeepEveryOldFile) {
  std::vector<fs::path> asides;
  for (int i = 0; i < 3; ++i) {
    test::WriteFile(PrefsPath(), "broken #" + std::to_string(i) + std::string(600, '!'));
    PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
    ASSERT_EQ(result.outcome, PrefsOpenOutcome::Recovered) << result.error;
    asides.push_back(result.movedTo);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(test::ReadFile(asides[i]).substr(0, 9), "broken #" + std::to_string(i));
  }
  EXPECT_EQ(_log.Count(LogLevel::Error), 3u);
}

// When no file can be made (here a plain file stands where the folder should be) the game
// still runs on a memory store.
TEST_F(SqlitePrefsStoreTest, NoWayToMakeAFileFallsBackToMemory) {
  test::WriteFile(_folder / "data", "not a folder");
  const fs::path path = _folder / "data" / "prefs.sqlite3";

  PrefsOpenResult result = SqlitePrefsStore::Open(path);

  ASSERT_EQ(result.outcome, PrefsOpenOutcome::InMemory);
  ASSERT_NE(dynamic_cast<MemoryPrefsStore*>(result.store.get()), nullptr);
  ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
  const std::string line = _log.Lines().back().message;
  EXPECT_EQ(line, result.error);
  EXPECT_NE(line.find(path.string()), std::string::npos) << line;
  EXPECT_NE(line.find("in memory"), std::string::npos) << line;
  EXPECT_TRUE(result.movedTo.empty());
  EXPECT_EQ(test::ReadFile(_folder / "data"), "not a folder");
  result.store->SetInt("LevelNumber", 9);
  EXPECT_EQ(result.store->GetInt("LevelNumber"), 9);
}

}  // namespace
}  // namespace engine
