#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/prefs/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqlitePrefsStatements;
class SqlitePrefsCheckpointer;
class MemoryPrefsStore;

enum class PrefsOpenOutcome {
  Opened,     // the file was a valid store, or there was none and a new one was made
  Recovered,  // the file was damaged: it now lies at movedTo, and a new empty file is in use
  ReadOnly,   // the file is sound but cannot be written now (no rights, a read-only file
              // system, a full disk): a copy of its values in memory takes the changes and the
              // file is left as it is; a DeferredPrefsStore stores them once it can be written
  InMemory,   // no file store could be made or read: values last only until the program ends
};

struct [[nodiscard]] PrefsOpenResult {
  std::unique_ptr<PrefsStore> store;  // never null
  PrefsOpenOutcome outcome = PrefsOpenOutcome::Opened;
  std::string error;              // the one error line logged; empty when Opened
  std::filesystem::path movedTo;  // where a damaged file was put; empty if none was moved
};

// Whether this process may change the file at `path` and make files beside it.
using PrefsWritableCheck = bool (*)(const std::filesystem::path& path);

// The preferences kept in one SQLite file: one table, WAL journal, synchronous=NORMAL.
// Each write (or batch) is its own transaction, committed before the call returns, so killing
// the process never loses a finished write nor leaves a half-written one. (NORMAL, not FULL:
// a power cut may forget the last few writes but never corrupts the file, and it keeps a
// write well under a millisecond, which matters because volume sliders write every frame.)
// A commit only appends to the WAL: copying the WAL back into the file (the checkpoint) and
// starting the WAL over (which syncs its new header) are done on connections and a thread of
// the store's own, in the game's pauses, so no write on the game's thread syncs. Writes that
// never pause for a checkpoint's time make one write in 10,000 wait while the thread starts
// the WAL over, to bound it.
// A write or read that fails at run time (disk full, file removed) logs one error line
// and the store carries on; a read then gives its default.
class SqlitePrefsStore final : public PrefsStore {
 public:
  // DataDirectory()/"prefs.sqlite3".
  [[nodiscard]] static std::filesystem::path DefaultPath();

  // How long a store kept in memory waits before it tries its file again.
  static constexpr std::chrono::milliseconds kRetryEvery{5000};

  // Opens the store at `path`, creating the file and its folder when missing. A file that is
  // not a sound store (not SQLite, another schema, pages that fail PRAGMA quick_check, shorter
  // than any database, empty while a -wal lies beside it, a folder) is renamed to
  // "<path>.corrupt-<UTC time>" together with its -wal and -shm files, and a new empty store
  // takes its place. A sound file that cannot be written (`canWrite` says no, or opening it to
  // write fails for want of space or rights) is read, even where SQLite could not make its -shm
  // index, and left as it is: the result is a DeferredPrefsStore that tries it again every
  // `retryEvery`. No entry of the store (the file, its -wal, -shm, -journal) is followed
  // through a symbolic link: with one there, values are kept in memory (read, when only the
  // -shm is a link). If no file can be made or read the result holds an empty MemoryPrefsStore.
  // Each of these cases logs exactly one error line naming the file and the cause. The game
  // can always go on with result.store.
  static PrefsOpenResult Open(const std::filesystem::path& path = DefaultPath(),
                              PrefsWritableCheck canWrite = &CanWrite,
                              std::chrono::milliseconds retryEvery = kRetryEvery);

  // The writable check Open uses: the file (when there is one) and its folder allow writing.
  [[nodiscard]] static bool CanWrite(const std::filesystem::path& path);

  // Built without the checkpoint thread (WASHER_PREFS_CHECKPOINT_THREAD=0, the web build),
  // a store checkpoints inline in the commit that grows the WAL past SQLite's usual size, and
  // calls `listener` on the game's thread after every commit (the page copies the files to
  // lasting storage then). Null stops the calls. Does nothing in the threaded build.
  static void SetCommitListener(void (*listener)());

  ~SqlitePrefsStore() override;

  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }

  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void WriteBatch(std::span<const PrefsWrite> writes) override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

 protected:
  [[nodiscard]] std::optional<int32_t> FindInt(std::string_view key) const override;
  [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override;

 private:
  friend class DeferredPrefsStore;

  SqlitePrefsStore(std::filesystem::path path, sqlite3* db,
                   std::unique_ptr<SqlitePrefsStatements> statements);
  // The store at `path` holding exactly `values` (one transaction), when the file opens as a
  // sound, writable store and takes the write; else null, with nothing logged or changed.
  [[nodiscard]] static std::unique_ptr<SqlitePrefsStore> TakeOver(const std::filesystem::path& path,
                                                                  PrefsWritableCheck canWrite,
                                                                  const MemoryPrefsStore& values);
  [[nodiscard]] bool ReplaceAll(const MemoryPrefsStore& values);
  // Hands checkpoints to a thread of their own when one can be started.
  void StartCheckpointer();
  // Held around each write while the checkpoint thread runs (it starts the WAL over under it).
  [[nodiscard]] std::unique_lock<std::mutex> LockForWrite();

  // The prepared statement for `write`, its value bound (the key is bound when it runs).
  [[nodiscard]] sqlite3_stmt* Prepared(const PrefsWrite& write);
  // Runs a prepared write (key bound as ?1, value already bound) and resets it.
  void RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key);
  // Steps the select for `key`; true with the row current when the key is present.
  [[nodiscard]] bool SelectRow(std::string_view key) const;
  void ReportFailure(std::string_view what, std::string_view key, bool& failing) const;

  std::filesystem::path _path;
  sqlite3* _db = nullptr;
  std::unique_ptr<SqlitePrefsStatements> _statements;
  std::unique_ptr<SqlitePrefsCheckpointer> _checkpointer;  // null: SQLite checkpoints itself
  // One error line per run of failures, not one per frame while the disk stays full.
  mutable bool _writeFailing = false;
  mutable bool _readFailing = false;
};

}  // namespace engine
