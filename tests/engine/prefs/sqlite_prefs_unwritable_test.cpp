// A store that cannot be written (a full disk, a read-only file system) or whose entries are
// symbolic links is not damage: the progress stays where it is and is shown, and on a disk
// that can take writes again the changes made meanwhile reach the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/engine/prefs/unwritable_disk_vfs.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Disk = test::UnwritableDiskVfs::Disk;

bool NeverWritable(const fs::path& /*path*/) {
  return false;
}

// The file's and its WAL's bytes ("" for one that is not there).
std::vector<std::string> FileAndJournal(const fs::path& path) {
  return {test::ReadFile(path), test::ReadFile(fs::path(path) += "-wal")};
}

class SqlitePrefsUnwritableTest : public ::testing::Test {
 protected:
  fs::path PrefsPath() const { return _folder / "prefs.sqlite3"; }

  // A store holding LevelNumber 7 and Name "drum" in the file and, with `inJournal`,
  // GemsCount 40 only in its WAL, as a kill leaves it. No -shm lies beside it.
  void MakeStore(bool inJournal) {
    const fs::path made = _folder / "made";
    fs::create_directory(made);
    {
      PrefsOpenResult result = SqlitePrefsStore::Open(made / "prefs.sqlite3");
      ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
      result.store->SetInt("LevelNumber", 7);
      result.store->SetString("Name", "drum");
    }
    if (!inJournal) {
      fs::copy_file(made / "prefs.sqlite3", PrefsPath());
      return;
    }
    // Copied while the store is open: the new value is only in the WAL.
    PrefsOpenResult result = SqlitePrefsStore::Open(made / "prefs.sqlite3");
    result.store->SetInt("GemsCount", 40);
    for (const char* suffix : {"", "-wal"}) {
      fs::copy_file(made / ("prefs.sqlite3"s + suffix), PrefsPath().string() + suffix);
    }
    ASSERT_GT(fs::file_size(PrefsPath().string() + "-wal"), 32u) << "the WAL holds frames";
  }

  // No file was moved aside.
  void ExpectNothingMovedAside() const {
    for (const auto& entry : fs::directory_iterator(_folder.Path())) {
      EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
          << "moved aside: " << entry.path();
    }
  }

  test::TempFolder _folder;
  LogCapture _log;
};

struct UnwritableCase {
  const char* name;
  Disk disk;
  bool inJournal;            // part of the progress is only in the WAL
  PrefsWritableCheck check;  // what the folder's and file's rights say
  const char* causePart;     // what the error line says about the cause
};

const UnwritableCase kUnwritableCases[] = {
    // SQLite cannot make its -shm index: opening to write, and reading as usual, both fail.
    {"FullDisk", Disk::Full, false, &SqlitePrefsStore::CanWrite, "No space left on device"},
    {"FullDiskWithAJournal", Disk::Full, true, &SqlitePrefsStore::CanWrite,
     "No space left on device"},
    // The rights say so (CanWrite sees EROFS), or opening to write finds out.
    {"ReadOnlyFileSystem", Disk::ReadOnly, false, &NeverWritable, "no permission"},
    {"ReadOnlyFileSystemWithAJournal", Disk::ReadOnly, true, &NeverWritable, "no permission"},
    {"ReadOnlyFileSystemFoundOnOpening", Disk::ReadOnly, true, &SqlitePrefsStore::CanWrite,
     "reading only"},
};

class UnwritableTest : public SqlitePrefsUnwritableTest,
                       public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableTest, TheProgressIsShownAndLeftInPlaceAndStoredOnceTheDiskTakesWrites) {
  const UnwritableCase& unwritable = GetParam();
  MakeStore(unwritable.inJournal);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> before = FileAndJournal(PrefsPath());
  _log.Sink().Clear();

  PrefsOpenResult result;
  {
    test::UnwritableDiskVfs disk(unwritable.disk);
    result = SqlitePrefsStore::Open(PrefsPath(), unwritable.check, std::chrono::milliseconds(0));

    ASSERT_EQ(result.outcome, PrefsOpenOutcome::ReadOnly) << result.error;
    EXPECT_TRUE(result.movedTo.empty());
    ExpectNothingMovedAside();
    PrefsStore& store = *result.store;
    EXPECT_EQ(store.GetInt("LevelNumber"), 7);
    EXPECT_EQ(store.GetString("Name"), "drum");
    EXPECT_EQ(store.GetInt("GemsCount"), unwritable.inJournal ? 40 : 0);
    ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
    const std::string line = _log.Lines().back().message;
    EXPECT_EQ(line, result.error);
    EXPECT_NE(line.find(PrefsPath().string()), std::string::npos) << line;
    EXPECT_NE(line.find(unwritable.causePart), std::string::npos) << line;

    // The game plays on: changes are kept, tries to write them say nothing, the file stays.
    store.SetInt("LevelNumber", 8);
    const PrefsWrite win[] = {PrefsWrite::Int("GemsCount", 45), PrefsWrite::Delete("Name")};
    store.WriteBatch(win);
    EXPECT_EQ(store.GetInt("LevelNumber"), 8);
    EXPECT_EQ(store.GetInt("GemsCount"), 45);
    EXPECT_FALSE(store.HasKey("Name"));
    EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(FileAndJournal(PrefsPath()) == before) << "the file or its WAL changed";
  }

  // Space is back, or the file system is writable again: the next write stores everything,
  // unless the rights still say no.
  result.store->SetFloat("MusicVolume", 0.5f);
  const bool stored = unwritable.check != &NeverWritable;
  EXPECT_EQ(dynamic_cast<DeferredPrefsStore&>(*result.store).InFile(), stored);
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(result.store->GetInt("LevelNumber"), 8);
  result.store.reset();
  if (!stored) {
    EXPECT_TRUE(FileAndJournal(PrefsPath()) == before) << "the file or its WAL changed";
    return;
  }
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Info, "can be written again"));
  PrefsOpenResult reopened = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(reopened.outcome, PrefsOpenOutcome::Opened) << reopened.error;
  EXPECT_EQ(reopened.store->GetInt("LevelNumber"), 8);
  EXPECT_EQ(reopened.store->GetInt("GemsCount"), 45);
  EXPECT_FALSE(reopened.store->HasKey("Name"));
  EXPECT_EQ(reopened.store->GetFloat("MusicVolume"), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Disk, UnwritableTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The first launch on a full disk: SQLite makes an empty file and then cannot write it. That
// file is no damage, and the store is made once there is space.
TEST_F(SqlitePrefsUnwritableTest, AFullDiskAtTheFirstLaunchMakesTheStoreLater) {
  PrefsOpenResult result;
  {
    test::UnwritableDiskVfs disk(Disk::Full);
    result = SqlitePrefsStore::Open(PrefsPath(), &SqlitePrefsStore::CanWrite,
                                    std::chrono::milliseconds(0));
    EXPECT_NE(result.outcome, PrefsOpenOutcome::Recovered) << result.error;
    EXPECT_TRUE(result.movedTo.empty());
    result.store->SetInt("LevelNumber", 2);
    EXPECT_GT(disk.RefusedWrites(), 0);
  }
  ExpectNothingMovedAside();
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
  result.store->SetInt("GemsCount", 3);
  result.store.reset();
  PrefsOpenResult reopened = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(reopened.outcome, PrefsOpenOutcome::Opened) << reopened.error;
  EXPECT_EQ(reopened.store->GetInt("LevelNumber"), 2);
  EXPECT_EQ(reopened.store->GetInt("GemsCount"), 3);
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
}

// --- Symbolic links among the store's entries -----------------------------------------------

struct LinkCase {
  const char* suffix;  // of the entry planted as a link
  bool shown;          // whether the stored progress can still be read
};

const LinkCase kLinkCases[] = {
    {"", false},
    {"-wal", false},
    {"-shm", true},
    {"-journal", false},
};

class LinkTest : public SqlitePrefsUnwritableTest,
                 public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, ALinkIsNotFollowedAndTheGamePlaysOnInMemory) {
  const LinkCase& link = GetParam();
  const fs::path entry = PrefsPath().string() + link.suffix;
  test::TempFolder outside;
  const fs::path target = outside / "target";
  if (*link.suffix) {
    MakeStore(/*inJournal=*/true);
    ASSERT_FALSE(HasFatalFailure());
    fs::remove(entry);
  }
  fs::create_symlink(target, entry);
  const std::vector<std::string> before = FileAndJournal(PrefsPath());
  _log.Sink().Clear();

  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());

  EXPECT_EQ(result.outcome, link.shown ? PrefsOpenOutcome::ReadOnly : PrefsOpenOutcome::InMemory)
      << result.error;
  EXPECT_EQ(result.store->GetInt("LevelNumber"), link.shown ? 7 : 0);
  EXPECT_EQ(result.store->GetInt("GemsCount"), link.shown ? 40 : 0);
  ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
  const std::string line = _log.Lines().back().message;
  EXPECT_NE(line.find(entry.string() + " is a symbolic link"), std::string::npos) << line;
  result.store->SetInt("LevelNumber", 9);
  EXPECT_EQ(result.store->GetInt("LevelNumber"), 9);
  result.store.reset();

  EXPECT_FALSE(fs::exists(target)) << "the link was followed";
  EXPECT_TRUE(fs::is_symlink(entry));
  ExpectNothingMovedAside();
  if (*link.suffix) {
    EXPECT_TRUE(FileAndJournal(PrefsPath()) == before) << "the file or its WAL changed";
  }
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(Entry, LinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& instance) {
                           return *instance.param.suffix ? std::string(instance.param.suffix + 1)
                                                         : std::string("file");
                         });

}  // namespace
}  // namespace engine
