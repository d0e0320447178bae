// Writes on the game's thread never wait for the disk: copying the WAL back into the file (which
// syncs both) and starting the WAL over (which syncs its new header) happen on the store's own
// thread, and every write is still in the file when its call returns.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The system's file layer with a count of syncs (the one call that waits for the disk), split
// by file and by whether they came from the thread being watched. Installed as the default
// while it lives. With Disk::Instant a sync returns at once without reaching the disk, as on a
// disk that syncs in far less than a frame, whatever this machine's disk does meanwhile.
class SyncCountingVfs {
 public:
  enum class Disk { Real, Instant };

  explicit SyncCountingVfs(Disk disk = Disk::Real)
      : _real(sqlite3_vfs_find(nullptr)), _instant(disk == Disk::Instant) {
    _vfs = *_real;
    _vfs.zName = "sync-counting";
    _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
    _vfs.pAppData = this;
    _vfs.xOpen = &Open;
    EXPECT_EQ(sqlite3_vfs_register(&_vfs, 1), SQLITE_OK);
  }
  ~SyncCountingVfs() {
    sqlite3_vfs_unregister(&_vfs);
    sqlite3_vfs_register(_real, 1);
  }
  SyncCountingVfs(const SyncCountingVfs&) = delete;
  SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

  // Syncs on the calling thread count as watched from now until Unwatch.
  static void Watch() { tWatched = true; }
  static void Unwatch() { tWatched = false; }
  // Syncs of the database file itself, and of the other files (the WAL).
  [[nodiscard]] int WatchedFileSyncs() const { return _watchedFileSyncs; }
  [[nodiscard]] int WatchedOtherSyncs() const { return _watchedOtherSyncs; }
  [[nodiscard]] int UnwatchedSyncs() const { return _unwatchedSyncs; }

 private:
  // Our file header, then the real file in the space after it.
  struct File {
    sqlite3_file base;
    SyncCountingVfs* owner;
    bool database;
    sqlite3_file* real;
  };

  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
    auto* ours = reinterpret_cast<File*>(file);
    ours->owner = self;
    ours->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    const int rc = self->_real->xOpen(self->_real, name, ours->real, flags, outFlags);
    ours->base.pMethods = ours->real->pMethods ? &kMethods : nullptr;
    return rc;
  }

  static int Sync(sqlite3_file* file, int flags) {
    const File& ours = *reinterpret_cast<File*>(file);
    SyncCountingVfs& owner = *ours.owner;
    if (!tWatched) {
      ++owner._unwatchedSyncs;
    } else {
      ++(ours.database ? owner._watchedFileSyncs : owner._watchedOtherSyncs);
    }
    if (owner._instant) return SQLITE_OK;
    return Real(file)->pMethods->xSync(Real(file), flags);
  }

  // Everything else goes straight to the real file.
  static constexpr sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
      [](sqlite3_file* f, void* data, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), data, n, at);
      },
      [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xWrite(Real(f), data, n, at);
      },
      [](sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
      },
      &Sync,
      [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
      },
      [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
      [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
      [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
      [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
      },
      [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
      [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
      [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      },
      [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
      [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
      [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), at, n, out);
      },
      [](sqlite3_file* f, sqlite3_int64 at, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), at, p);
      },
  };

  static thread_local bool tWatched;

  sqlite3_vfs* _real;
  bool _instant;
  sqlite3_vfs _vfs{};
  std::atomic<int> _watchedFileSyncs{0};
  std::atomic<int> _watchedOtherSyncs{0};
  std::atomic<int> _unwatchedSyncs{0};
};

thread_local bool SyncCountingVfs::tWatched = false;

// Waits for another thread's progress, without making the machine's speed part of the result.
template <typename Condition>
bool EventuallyTrue(Condition condition) {
  for (int i = 0; i < 6000 && !condition(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

class SqlitePrefsCheckpointTest : public ::testing::Test {
 protected:
  fs::path PrefsPath() const { return _folder / "prefs.sqlite3"; }

  // The WAL header's checkpoint sequence number: it changes each time the WAL starts over.
  uint32_t WalGeneration() const {
    std::ifstream wal(_folder / "prefs.sqlite3-wal", std::ios::binary);
    unsigned char header[16] = {};
    if (!wal.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
    return (uint32_t{header[12]} << 24) | (uint32_t{header[13]} << 16) |
           (uint32_t{header[14]} << 8) | uint32_t{header[15]};
  }

  // No write of the game's thread synced, and another connection reads the last one,
  // `written`, under "Counter".
  void ExpectWrittenWithoutSyncs(const SyncCountingVfs& vfs, int32_t written) {
    EXPECT_EQ(vfs.WatchedOtherSyncs(), 0) << "a write on the game's thread synced the WAL";
    EXPECT_EQ(vfs.WatchedFileSyncs(), 0) << "a write on the game's thread ran a checkpoint";
    PrefsOpenResult reader = SqlitePrefsStore::Open(PrefsPath());
    EXPECT_EQ(reader.store->GetInt("Counter"), written);
    EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
  }

  test::TempFolder _folder;
  LogCapture _log;
};

// Several times the WAL size that used to make SQLite checkpoint inside a commit.
constexpr int kWrites = 4000;
// The WAL starts over only after a checkpoint copied all of it, and a checkpoint is asked for
// only once it holds this many frames.
constexpr int kFramesBeforeCheckpoint = 1000;

TEST_F(SqlitePrefsCheckpointTest, WritesOnTheGameThreadNeverCheckpoint) {
  SyncCountingVfs vfs;
  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
  PrefsStore& store = *result.store;
  PrefsOpenResult reader = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(reader.outcome, PrefsOpenOutcome::Opened) << reader.error;

  const int syncsWhileOpening = vfs.UnwatchedSyncs();  // making the file syncs it
  SyncCountingVfs::Watch();
  for (int i = 0; i < kWrites; ++i) {
    if (i % 2 == 0) {
      store.SetInt("GemsCount", i);
    } else {
      const std::string check = std::to_string(i);
      const PrefsWrite writes[] = {PrefsWrite::Float("MusicVolume", static_cast<float>(i)),
                                   PrefsWrite::String("MusicVolume_check", check)};
      store.WriteBatch(writes);
    }
  }
  SyncCountingVfs::Unwatch();

  EXPECT_EQ(vfs.WatchedFileSyncs(), 0) << "a write on the game's thread ran a checkpoint";
  EXPECT_EQ(vfs.WatchedOtherSyncs(), 0) << "a write on the game's thread synced the WAL";
  EXPECT_TRUE(EventuallyTrue([&] { return vfs.UnwatchedSyncs() > syncsWhileOpening; }))
      << "the store's thread never copied the WAL back";
  // Each write was in the file when it returned: another connection sees the last ones.
  EXPECT_EQ(reader.store->GetInt("GemsCount"), kWrites - 2);
  EXPECT_EQ(reader.store->GetString("MusicVolume_check"), std::to_string(kWrites - 1));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(_log.Count(LogLevel::Warning), 0u);
}

// When the game pauses after its writes, the store's thread starts the WAL over, so the sync of
// the WAL's new header (SQLite makes it on the first write after a full checkpoint) is never
// made by one of the game's writes.
TEST_F(SqlitePrefsCheckpointTest, TheWalStartsOverOnTheStoresThread) {
  SyncCountingVfs vfs;
  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
  int restarts = 0;
  int32_t written = 0;
  for (int round = 0; round < 4; ++round) {
    const uint32_t generation = WalGeneration();
    SyncCountingVfs::Watch();
    for (int i = 0; i < kFramesBeforeCheckpoint + 100; ++i)
      result.store->SetInt("Counter", ++written);
    SyncCountingVfs::Unwatch();
    // The game pauses (a menu, the next level loading). Bounded so that a store that leaves
    // the restart to the next write fails below rather than hanging here.
    for (int wait = 0; wait < 1000 && WalGeneration() == generation; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    restarts += WalGeneration() != generation ? 1 : 0;
  }
  SyncCountingVfs::Watch();
  result.store->SetInt("Counter", ++written);
  SyncCountingVfs::Unwatch();
  EXPECT_EQ(restarts, 4) << "the WAL did not start over during the pauses";
  EXPECT_LT(fs::file_size(_folder / "prefs.sqlite3-wal"),
            2 * static_cast<uintmax_t>(kFramesBeforeCheckpoint) * (4096 + 24));
  ExpectWrittenWithoutSyncs(vfs, written);
}

// The game stops writing just as its writes ask for a checkpoint, which copies everything well
// within a frame, and writes again a frame later: the store's thread starts the WAL over in
// that gap, rather than leaving it, and the sync of its new header, to the game's next write.
TEST_F(SqlitePrefsCheckpointTest, AWriteAFrameAfterAFullCheckpointDoesNotStartTheWalOver) {
  SyncCountingVfs vfs(SyncCountingVfs::Disk::Instant);
  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
  int32_t written = 0;
  int restarts = 0;
  SyncCountingVfs::Watch();
  for (int round = 0; round < 10; ++round) {
    const uint32_t generation = WalGeneration();
    // One frame a write: the last few of these ask for the checkpoint.
    for (int i = 0; i < kFramesBeforeCheckpoint; ++i) result.store->SetInt("Counter", ++written);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    result.store->SetInt("Counter", ++written);
    restarts += WalGeneration() != generation ? 1 : 0;
  }
  SyncCountingVfs::Unwatch();
  EXPECT_GT(restarts, 0) << "the WAL never started over";
  ExpectWrittenWithoutSyncs(vfs, written);
}

// A game that writes every frame, a slider dragged for a minute say, never pauses for long;
// the store's thread still finds a gap between two writes to start the WAL over in, and the
// game's thread still never syncs. The gap has to hold the checkpoint's two syncs, so the disk
// here syncs at once: on a disk slower than that the WAL starts over at the next pause instead
// (TheWalStartsOverOnTheStoresThread), and on this machine's disk under a loaded test run the
// result would be the disk's.
TEST_F(SqlitePrefsCheckpointTest, TheWalStartsOverBetweenWritesAFrameApart) {
  SyncCountingVfs vfs(SyncCountingVfs::Disk::Instant);
  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
  ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
  const uint32_t generation = WalGeneration();
  int32_t written = 0;
  SyncCountingVfs::Watch();
  // Back to back first, so the checkpoint this asks for finds writes after it.
  for (int i = 0; i < kFramesBeforeCheckpoint + 100; ++i)
    result.store->SetInt("Counter", ++written);
  // Then one write every 20 ms, for at most 10 s.
  for (int i = 0; i < 500 && WalGeneration() == generation; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    result.store->SetInt("Counter", ++written);
  }
  SyncCountingVfs::Unwatch();
  EXPECT_NE(WalGeneration(), generation) << "the WAL never started over between the writes";
  ExpectWrittenWithoutSyncs(vfs, written);
}

// The store's thread stops before its connection and the game's close, whatever it is doing
// at that moment; the file then holds every write.
TEST_F(SqlitePrefsCheckpointTest, ClosingWhileTheWalIsCopiedBackLosesNothing) {
  int32_t written = 0;
  for (int round = 0; round < 8; ++round) {
    PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
    ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    EXPECT_EQ(result.store->GetInt("Counter"), written);
    for (int i = 0; i < 1200 + round * 50; ++i) result.store->SetInt("Counter", ++written);
  }
  EXPECT_FALSE(fs::exists(_folder / "prefs.sqlite3-wal")) << "the last close copies it back";
  PrefsOpenResult result = SqlitePrefsStore::Open(PrefsPath());
  EXPECT_EQ(result.store->GetInt("Counter"), written);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
