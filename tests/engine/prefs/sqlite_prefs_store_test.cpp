// The SQLite store's own promises: the file persists, writes reach it at once, values are
// typed, and a file that is not a sound store is kept aside and replaced.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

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

// The -wal of a store at `path` that holds `count` entries not yet copied into the file, as
// a kill leaves it. The store is closed again and its files are removed.
std::string WalHoldingEntries(const fs::path& path, int count) {
  std::string wal;
  {
    PrefsOpenResult result = SqlitePrefsStore::Open(path);
    EXPECT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    for (int i = 0; i < count; ++i) result.store->SetInt("entry" + std::to_string(i), i);
    wal = test::ReadFile(fs::path(path) += "-wal");
  }
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(path) += suffix);
  EXPECT_GT(wal.size(), 32u) << "the WAL holds frames";
  return wal;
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

// A batch that fails part way (here a trigger refuses one of its keys) leaves none of its
// changes behind, says so once, and the next batch goes in.
TEST_F(SqlitePrefsStoreTest, ABatchThatFailsPartWayStoresNothing) {
  auto store = OpenExpectingSuccess();
  store->SetInt("Kept", 1);
  {
    RawDb other(PrefsPath());
    other.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const PrefsWrite refused[] = {PrefsWrite::Int("Kept", 2), PrefsWrite::String("New", "x"),
                                PrefsWrite::Int("Refused", 3), PrefsWrite::Float("After", 1.0f)};
  store->WriteBatch(refused);
  store->WriteBatch(refused);
  EXPECT_EQ(store->GetInt("Kept"), 1);
  EXPECT_FALSE(store->HasKey("New"));
  EXPECT_FALSE(store->HasKey("After"));
  ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
  EXPECT_NE(_log.Lines().back().message.find("refused"), std::string::npos)
      << _log.Lines().back().message;

  const PrefsWrite accepted[] = {PrefsWrite::Int("Kept", 4), PrefsWrite::String("New", "y")};
  store->WriteBatch(accepted);
  auto reader = OpenExpectingSuccess();
  EXPECT_EQ(reader->GetInt("Kept"), 4);
  EXPECT_EQ(reader->GetString("New"), "y");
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
    // SQLite takes an empty file for a new store and deletes the WAL that held everything.
    {"EmptyFileBesideAJournal",
     [](const fs::path& path) {
       const std::string wal = WalHoldingEntries(path, 20);
       test::WriteFile(path, "");
       test::WriteFile(fs::path(path) += "-wal", wal);
     },
     "the file is empty while its journal prefs.sqlite3-wal lies beside it"},
    {"OneByteFileBesideAJournal",
     [](const fs::path& path) {
       const std::string wal = WalHoldingEntries(path, 20);
       test::WriteFile(path, "S");
       test::WriteFile(fs::path(path) += "-wal", wal);
     },
     "only 1 bytes long while its journal"},
    // Shorter than any database, though SQLite would take a 1-byte file for an empty one.
    {"OneByteFile", [](const fs::path& path) { test::WriteFile(path, "x"); }, "only 1 bytes long"},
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
                         [](const auto& instance) { return std::string(instance.param.name); });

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

// The WAL of an empty file holds the only copy of the progress: it is kept aside byte for byte,
// and the error line says it went along.
TEST_F(SqlitePrefsStoreTest, JournalOfAnEmptyFileIsKeptAsideWithIt) {
  const std::string wal = WalHoldingEntries(PrefsPath(), 50);
  test::WriteFile(PrefsPath(), "");
  test::WriteFile(_folder / "prefs.sqlite3-wal", wal);

  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());

  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Recovered) << result.error;
  EXPECT_EQ(test::ReadFile(fs::path(result.movedTo) += "-wal"), wal);
  EXPECT_NE(result.error.find("moved it and its -wal journal to"), std::string::npos)
      << result.error;
  EXPECT_FALSE(result.store->HasKey("entry0"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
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

// --- A sound file that cannot be written ---------------------------------------------------

bool NeverWritable(const fs::path& /*path*/) {
  return false;
}

// The bytes of the file and its WAL (the -shm beside them is an index SQLite may rebuild).
std::vector<std::string> FileAndJournal(const fs::path& path) {
  return {test::ReadFile(path), test::ReadFile(fs::path(path) += "-wal")};
}

// The player's progress is shown, changes last for the session, and the file (with the WAL that
// still holds some of the entries) is left exactly as it was.
TEST_F(SqlitePrefsStoreTest, AFileThatCannotBeWrittenIsShownAndLeftInPlace) {
  {
    auto store = OpenExpectingSuccess();
    store->SetInt("LevelNumber", 7);
    store->SetFloat("MusicVolume", 0.25f);
    store->SetFloat("Nan", std::bit_cast<float>(0xffc12345u));
    store->SetString("Name", "drum\0inside"s);
  }
  // Written after the last checkpoint: these are only in the WAL, which stays beside the file.
  const fs::path copy = _folder / "copy";
  fs::create_directory(copy);
  {
    auto store = OpenExpectingSuccess();
    store->SetInt("GemsCount", 40);
    store->DeleteKey("Name");
    for (const char* suffix : {"", "-wal"}) {
      fs::copy_file(fs::path(PrefsPath()) += suffix, copy / ("prefs.sqlite3"s + suffix));
    }
  }
  const fs::path path = copy / "prefs.sqlite3";
  const std::vector<std::string> before = FileAndJournal(copy / "prefs.sqlite3");
  ASSERT_GT(before[1].size(), 32u) << "the WAL holds frames";
  _log.Sink().Clear();

  PrefsOpenResult result = SqlitePrefsStore::Open(path, &NeverWritable);

  ASSERT_EQ(result.outcome, PrefsOpenOutcome::ReadOnly) << result.error;
  EXPECT_TRUE(result.movedTo.empty());
  PrefsStore& store = *result.store;
  EXPECT_EQ(store.GetInt("LevelNumber"), 7);
  EXPECT_EQ(store.GetFloat("MusicVolume"), 0.25f);
  EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("Nan")), 0xffc12345u);
  EXPECT_EQ(store.GetInt("GemsCount"), 40);
  EXPECT_FALSE(store.HasKey("Name"));
  ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
  const std::string line = _log.Lines().back().message;
  EXPECT_EQ(line, result.error);
  EXPECT_NE(line.find(path.string()), std::string::npos) << line;
  EXPECT_NE(line.find("cannot be written"), std::string::npos) << line;
  EXPECT_NE(line.find("in memory"), std::string::npos) << line;

  // Changes are kept for the session, without another error line, and never reach the file.
  store.SetInt("LevelNumber", 8);
  const PrefsWrite writes[] = {PrefsWrite::Int("GemsCount", 41), PrefsWrite::Delete("Nan")};
  store.WriteBatch(writes);
  EXPECT_EQ(store.GetInt("LevelNumber"), 8);
  EXPECT_EQ(store.GetInt("GemsCount"), 41);
  EXPECT_FALSE(store.HasKey("Nan"));
  result.store.reset();
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(FileAndJournal(path) == before) << "the file or its WAL changed";

  // Once the file can be written again, it opens as it was.
  PrefsOpenResult again = SqlitePrefsStore::Open(path);
  ASSERT_EQ(again.outcome, PrefsOpenOutcome::Opened) << again.error;
  EXPECT_EQ(again.store->GetInt("LevelNumber"), 7);
  EXPECT_EQ(again.store->GetInt("GemsCount"), 40);
}

// Not being able to write does not make a damaged file sound, nor a sound one damaged.
TEST_F(SqlitePrefsStoreTest, ADamagedFileThatCannotBeWrittenIsStillMovedAside) {
  test::WriteFile(PrefsPath(), std::string(4096, 'x'));
  PrefsOpenResult damaged = SqlitePrefsStore::Open(PrefsPath(), &NeverWritable);
  EXPECT_EQ(damaged.outcome, PrefsOpenOutcome::Recovered) << damaged.error;
  EXPECT_EQ(test::ReadFile(damaged.movedTo), std::string(4096, 'x'));
  damaged.store.reset();

  // A new store not yet written (as a crash while creating it leaves it) shows as empty.
  fs::remove(PrefsPath());
  test::WriteFile(PrefsPath(), "");
  PrefsOpenResult blank = SqlitePrefsStore::Open(PrefsPath(), &NeverWritable);
  EXPECT_EQ(blank.outcome, PrefsOpenOutcome::ReadOnly) << blank.error;
  EXPECT_FALSE(blank.store->HasKey("LevelNumber"));
  EXPECT_EQ(test::ReadFile(PrefsPath()), "");
  EXPECT_EQ(_log.Count(LogLevel::Error), 2u);
}

// The real thing: mode 444. Root writes through any mode, so there the check (rightly) says
// writable and the case cannot be staged.
TEST_F(SqlitePrefsStoreTest, AFileWithoutWritePermissionIsOpenedReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  MakeStoreWithEntries(PrefsPath(), 3);
  fs::permissions(PrefsPath(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(SqlitePrefsStore::CanWrite(PrefsPath()));
  const std::string bytes = test::ReadFile(PrefsPath());

  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());

  EXPECT_EQ(result.outcome, PrefsOpenOutcome::ReadOnly) << result.error;
  EXPECT_EQ(result.store->GetString("entry1"), std::string(200, 'b'));
  EXPECT_TRUE(test::ReadFile(PrefsPath()) == bytes) << "the file changed";
  EXPECT_TRUE(result.movedTo.empty());
  for (const std::string& name : FolderContents()) {
    EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
  }
  fs::permissions(PrefsPath(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(SqlitePrefsStoreTest, AWritableFileAndFolderPassTheCheck) {
  EXPECT_TRUE(SqlitePrefsStore::CanWrite(PrefsPath())) << "no file yet: the folder decides";
  MakeStoreWithEntries(PrefsPath(), 1);
  EXPECT_TRUE(SqlitePrefsStore::CanWrite(PrefsPath()));
}

}  // namespace
}  // namespace engine
