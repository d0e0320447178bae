#include "engine/prefs/sqlite_prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/prefs/deferred_prefs_store.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/private_index_vfs.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours in the SQLite header, so another program's database is not mistaken
// for an empty store.
constexpr int32_t kApplicationId = 0x57534852;  // "WSHR"
constexpr int kSchemaVersion = 1;
// Long enough for another instance of the game to finish a write, short enough not to hang boot.
constexpr int kBusyTimeoutMs = 1000;
// SQLite's smallest page: a database file that has been written is never shorter.
constexpr uintmax_t kSmallestDatabase = 512;
// Each time the WAL has grown by this many frames (pages) a commit wakes the checkpointer;
// SQLite's own default.
constexpr int kCheckpointFrames = 1000;

// `value` holds an INTEGER for "int", TEXT for "string", and for "float" a REAL (exact: every
// float is a double) or, for NaN, which SQLite cannot store as REAL, the float's bits as INTEGER.
constexpr const char* kCreateSchema = R"sql(
CREATE TABLE prefs (
  key   TEXT PRIMARY KEY NOT NULL,
  kind  TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),
  value NOT NULL
) WITHOUT ROWID;
)sql";

constexpr const char* kUpsertInt =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, 'int', ?2) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kUpsertFloat =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, 'float', ?2) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kUpsertString =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, 'string', ?2) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSelect = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kHas = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Resets a reused statement however the call leaves, so it never holds a read lock.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* statement) : _statement(statement) {}
  ~ResetOnExit() { sqlite3_reset(_statement); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* _statement;
};

// sqlite3_bind_text takes a null pointer as SQL NULL; an empty key must stay an empty text.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  const int size = sqlite3_column_bytes(row, column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::string ErrorText(sqlite3* db) {
  if (!db) return "out of memory";
  std::string text = sqlite3_errmsg(db);
  // The system's reason ("Is a directory", "No space left on device") says more, but only
  // file-level failures set it; for others it may be left over from an earlier call.
  const int code = sqlite3_errcode(db) & 0xff;
  const bool fromSystem = code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_FULL ||
                          code == SQLITE_PERM || code == SQLITE_READONLY;
  if (int error = fromSystem ? sqlite3_system_errno(db) : 0; error != 0) {
    text += ": ";
    text += std::strerror(error);
  }
  return text;
}

// Why the file cannot serve as the store; empty when it can.
// Only damage moves a file aside: a file that cannot be opened for want of space, rights or a
// writable file system holds the player's progress all the same.
struct Failure {
  std::string cause;
  bool busy = false;  // another process holds the file
  // The content itself is wrong: found by SQLite or by our own checks.
  bool damaged = false;
  explicit operator bool() const { return !cause.empty(); }
};

// A failure of the file's content, found by our own checks.
Failure Damage(std::string cause) {
  return Failure{std::move(cause), false, true};
}

Failure FailureFrom(sqlite3* db, int rc, std::string_view doing) {
  Failure failure;
  failure.cause = std::string(doing) + ": " + ErrorText(db);
  const int code = rc & 0xff;
  failure.busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  failure.damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
  return failure;
}

Failure Exec(sqlite3* db, const char* sql, std::string_view doing) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Failure{} : FailureFrom(db, rc, doing);
}

// Runs a pragma or query that yields one value in one row.
Failure QueryOne(sqlite3* db, const char* sql, std::string_view doing, sqlite3_value** out,
                 Statement& holder) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  holder.reset(raw);
  if (rc != SQLITE_OK) return FailureFrom(db, rc, doing);
  rc = sqlite3_step(raw);
  if (rc != SQLITE_ROW) return FailureFrom(db, rc, doing);
  *out = sqlite3_column_value(raw, 0);
  return {};
}

Failure QueryInt(sqlite3* db, const char* sql, std::string_view doing, int64_t& out) {
  Statement holder;
  sqlite3_value* value = nullptr;
  if (Failure failure = QueryOne(db, sql, doing, &value, holder)) return failure;
  out = sqlite3_value_int64(value);
  return {};
}

Failure QuickCheck(sqlite3* db) {
  Statement holder;
  sqlite3_value* value = nullptr;
  if (Failure failure = QueryOne(db, "PRAGMA quick_check(1)", "quick_check", &value, holder)) {
    return failure;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  std::string result = text ? text : "";
  if (result == "ok") return {};
  return Damage("quick_check: " + result);
}

// Whether the file is a store of ours (false in `blank` with no failure), holds no database
// yet (`blank`), or is something else.
Failure CheckSchema(sqlite3* db, bool& blank) {
  int64_t objects = 0;
  int64_t applicationId = 0;
  int64_t version = 0;
  if (Failure f = QueryInt(db, "SELECT count(*) FROM sqlite_schema", "reading schema", objects)) {
    return f;
  }
  if (Failure f = QueryInt(db, "PRAGMA application_id", "reading application id", applicationId)) {
    return f;
  }
  if (Failure f = QueryInt(db, "PRAGMA user_version", "reading schema version", version)) {
    return f;
  }
  blank = objects == 0 && applicationId == 0 && version == 0;
  if (blank) return {};
  if (applicationId != kApplicationId) {
    return Damage("not a preferences store (a SQLite database of another program)");
  }
  if (version != kSchemaVersion) {
    return Damage("preferences store of schema version " + std::to_string(version) +
                  ", this game reads version " + std::to_string(kSchemaVersion));
  }

  struct Column {
    const char* name;
    const char* type;
    int notNull;
    int primaryKey;
  };
  constexpr Column kColumns[] = {
      {"key", "TEXT", 1, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}};
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr);
  Statement info(raw);
  if (rc != SQLITE_OK) return FailureFrom(db, rc, "reading table prefs");
  size_t index = 0;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
    bool matches = index < std::size(kColumns) && name && type &&
                   std::strcmp(name, kColumns[index].name) == 0 &&
                   std::strcmp(type, kColumns[index].type) == 0 &&
                   sqlite3_column_int(raw, 3) == kColumns[index].notNull &&
                   sqlite3_column_int(raw, 5) == kColumns[index].primaryKey;
    if (!matches) return Damage("table prefs has unexpected columns");
    ++index;
  }
  if (rc != SQLITE_DONE) return FailureFrom(db, rc, "reading table prefs");
  if (index == 0) return Damage("no table prefs");
  if (index != std::size(kColumns)) return Damage("table prefs has unexpected columns");
  return {};
}

// Creates the table in a blank file. Another instance of the game may race us here, so the
// check is repeated under the write lock.
Failure Initialise(sqlite3* db) {
  if (Failure f = Exec(db, "BEGIN IMMEDIATE", "starting the new store")) return f;
  bool blank = false;
  Failure failure = CheckSchema(db, blank);
  if (!failure && blank) {
    const std::string sql = std::string(kCreateSchema) +
                            "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                            "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    failure = Exec(db, sql.c_str(), "creating table prefs");
  }
  if (failure) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  return Exec(db, "COMMIT", "creating table prefs");
}

Failure Configure(sqlite3* db) {
  // journal_mode answers with the mode now in force; WAL needs shared memory beside the file.
  Statement holder;
  sqlite3_value* mode = nullptr;
  if (Failure f = QueryOne(db, "PRAGMA journal_mode = WAL", "setting WAL journal", &mode, holder)) {
    return f;
  }
  const auto* modeText = reinterpret_cast<const char*>(sqlite3_value_text(mode));
  if (!modeText || std::strcmp(modeText, "wal") != 0) {
    return Failure{std::string("cannot use a WAL journal here (journal mode ") +
                   (modeText ? modeText : "?") + ")"};
  }
  holder.reset();
  // The table's check on `kind` guards the file against other programs. This connection's
  // statements write the kind as a constant, and checking it built two temporary tables in
  // every write.
  if (Failure f = Exec(db, "PRAGMA ignore_check_constraints = ON", "setting checks")) return f;
  return Exec(db, "PRAGMA synchronous = NORMAL", "setting synchronous");
}

}  // namespace

struct SqlitePrefsStatements {
  Statement upsertInt;
  Statement upsertFloat;
  Statement upsertString;
  Statement select;
  Statement has;
  Statement remove;
  Statement removeAll;
  Statement begin;
  Statement commit;
  Statement rollback;
};

// Copies the WAL back into the file (passive checkpoints) on connections and a thread of its
// own, and starts the WAL over there too, so the game's thread never waits for the disk.
//
// Starting the WAL over needs a sync of its new header (SQLite makes it on the first write
// after a checkpoint has copied everything, against a power cut replaying old frames), and
// whichever connection makes that write syncs under the write lock. So the thread makes that
// write itself: while it checkpoints, a read transaction on a third connection keeps the game's
// writes from starting the WAL over (they append instead), and once everything is copied it
// takes the store's write lock, ends that read and writes the database's own version number
// again, which restarts the WAL. It does that only when no write came since the checkpoint
// began and the last write is kQuiet ago (it waits out the rest of kQuiet, still pinned), so
// the game waits for it only if it writes during that one sync; while the game keeps writing, the
// thread tries again every kRetry, which soon finds such a gap between writes a frame apart when
// the checkpoint's two syncs fit in a frame.
//
// Writes that never leave such a gap (a loop writing thousands of keys, or writes every frame on a
// disk whose syncs take longer than that) keep the WAL from starting over, so it grows until they
// stop: 4 KB a write, all of it copied back as it goes and removed when the store closes. Making a
// write wait for the restart instead would bound it, but that write then waits for three syncs (the
// last frames copied, the file, the new header): a dropped frame on a slow disk, in a game whose
// writes always leave the gap. While the WAL grows, the thread reserves disk space ahead of its
// end: a write appending to space not yet given to the file waits while the file system allocates
// blocks for the frames written back before it.
class SqlitePrefsCheckpointer {
 public:
  // Takes `db` and `pin` and their statements, which only the store's thread uses from now on;
  // throws std::system_error when no thread can be started (the caller then still owns `db`
  // and `pin`).
  SqlitePrefsCheckpointer(sqlite3* db, sqlite3* pin, Statement& restartWrite, Statement& pinRead)
      : _db(db),
        _pin(pin),
        _restartWrite(std::move(restartWrite)),
        _pinRead(std::move(pinRead)),
        _walPath(WalPath(db)),
        _frameBytes(FrameBytes(db)),
        _thread([this] { Run(); }) {}
  // Stops the thread, then closes its connections: before the game's connection closes.
  ~SqlitePrefsCheckpointer() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
    if (_wal >= 0) ::close(_wal);
    _pinRead.reset();
    _restartWrite.reset();
    sqlite3_close_v2(_pin);
    sqlite3_close_v2(_db);
  }
  SqlitePrefsCheckpointer(const SqlitePrefsCheckpointer&) = delete;
  SqlitePrefsCheckpointer& operator=(const SqlitePrefsCheckpointer&) = delete;

  // Prepares what the thread runs; false when it cannot (the caller then does without).
  [[nodiscard]] static bool Prepare(sqlite3* db, sqlite3* pin, Statement& restartWrite,
                                    Statement& pinRead) {
    const std::string rewrite = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, rewrite.c_str(), -1, &raw, nullptr) != SQLITE_OK) return false;
    restartWrite.reset(raw);
    if (sqlite3_prepare_v2(pin, "SELECT count(*) FROM prefs", -1, &raw, nullptr) != SQLITE_OK) {
      return false;
    }
    pinRead.reset(raw);
    return true;
  }
  // Held by every write of the game's connection; the thread holds it to start the WAL over.
  [[nodiscard]] std::unique_lock<std::mutex> LockForWrite() { return std::unique_lock(_writeLock); }

  // After every commit of the game's connection, on the game's thread, its write lock held:
  // only a wake-up.
  void Committed(int frames) {
    _commits.fetch_add(1, std::memory_order_acq_rel);
    _lastCommit.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    if (frames < _lastFrames) _nextRequest = kCheckpointFrames;  // the WAL started over
    _lastFrames = frames;
    if (frames >= _nextRequest) {
      _nextRequest = frames + kCheckpointFrames;
      Request();
    }
  }

  // The write that lays the WAL's first header, made before the game's first write so that
  // write does not sync it.
  void StartWal() { RestartWrite(); }

 private:
  void Request() {
    {
      std::lock_guard lock(_mutex);
      _requested = true;
    }
    _wake.notify_one();
  }

  void Run() {
    std::unique_lock lock(_mutex);
    bool retrying = false;  // the WAL still has to start over
    while (true) {
      if (retrying) {
        _wake.wait_for(lock, kRetry, [this] { return _requested || _stopping; });
      } else {
        _wake.wait(lock, [this] { return _requested || _stopping; });
      }
      if (_stopping) return;
      _requested = false;
      lock.unlock();
      retrying = !CheckpointAndRestart();
      lock.lock();
    }
  }

  // One passive checkpoint, then the restart when it copied everything and no write came.
  // False when the WAL holds frames it still has to start over from.
  bool CheckpointAndRestart() {
    // While this read is open the game's writes append rather than start the WAL over, and the
    // checkpoint copies no frame written after it began. Begun under the write lock, it matches
    // the commit count: a write counted later has frames still to copy, so once the read ends
    // the game's next write appends too instead of starting the WAL over (and syncing).
    uint64_t before = 0;
    {
      std::lock_guard write(_writeLock);
      before = _commits.load(std::memory_order_acquire);
      if (sqlite3_step(_pinRead.get()) != SQLITE_ROW) {
        sqlite3_reset(_pinRead.get());
        return false;
      }
    }
    int logFrames = 0;
    int copiedFrames = 0;
    // A failure (disk full, I/O error) only lets the WAL grow until the next try; the writes
    // themselves are in the WAL and report their own failures.
    const int rc = sqlite3_wal_checkpoint_v2(_db, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                             &copiedFrames);
    bool restarted = false;
    {
      std::unique_lock write(_writeLock);
      const bool copiedAll = rc == SQLITE_OK && logFrames > 0 && copiedFrames == logFrames;
      const auto noWriteSince = [&] { return _commits.load(std::memory_order_acquire) == before; };
      // Unpinned now, a WAL copied back in full would be started over by the game's next
      // write. So the pin stays until the game's last write is kQuiet ago and the thread starts
      // it over, or until a write comes first, whose frames are then still to copy.
      while (copiedAll && noWriteSince() && !QuietFor(kQuiet)) {
        write.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        write.lock();
      }
      sqlite3_reset(_pinRead.get());
      restarted = copiedAll && noWriteSince() && RestartWrite();
    }
    if (rc != SQLITE_OK) return false;
    if (logFrames == 0) return true;
    if (!restarted) ReserveAhead(logFrames);
    return restarted;
  }

  // Keeps kReserveBytes of disk space given to the WAL file beyond its frames once it has
  // outgrown the size it starts over at; the file's size stays as it is. Without the space
  // (a file system that cannot reserve it, a nearly full disk, whose last megabytes are for
  // the writes themselves) appends allocate as they go, as before.
  void ReserveAhead(int logFrames) {
    if (logFrames < kReserveAfterFrames || _frameBytes <= 0) return;
    const off_t used = kWalHeaderBytes + static_cast<off_t>(logFrames) * _frameBytes;
    if (used + kReserveBytes / 2 < _reservedTo) return;
    // SQLite locks nothing on the WAL file itself, so a descriptor of its own is harmless.
    if (_wal < 0) _wal = ::open(_walPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    struct statvfs disk {};
    if (_wal < 0 || ::fstatvfs(_wal, &disk) != 0 ||
        static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize) <
            8.0 * static_cast<double>(kReserveBytes)) {
      return;
    }
    if (::fallocate(_wal, FALLOC_FL_KEEP_SIZE, used, kReserveBytes) != 0) return;
    _reservedTo = used + kReserveBytes;
  }

  // Whether the game's last write is at least `time` ago.
  [[nodiscard]] bool QuietFor(std::chrono::milliseconds time) const {
    const Clock::duration last(_lastCommit.load(std::memory_order_acquire));
    return Clock::now().time_since_epoch() - last >= time;
  }

  // Empty for a database without a file.
  static std::string WalPath(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    return name && *name ? std::string(sqlite3_filename_wal(name)) : std::string();
  }
  // A WAL frame: its header and one page; 0 when the page size cannot be read.
  static int FrameBytes(sqlite3* db) {
    int64_t pageSize = 0;
    if (QueryInt(db, "PRAGMA page_size", "reading the page size", pageSize)) return 0;
    return static_cast<int>(pageSize) + kFrameHeaderBytes;
  }

  // Rewrites a value the file already holds: the first write after a full checkpoint, which
  // starts the WAL over and syncs its new header here.
  bool RestartWrite() {
    const int rc = sqlite3_step(_restartWrite.get());
    sqlite3_reset(_restartWrite.get());
    return rc == SQLITE_DONE;
  }

  using Clock = std::chrono::steady_clock;
  // Between tries to start the WAL over while the game goes on writing.
  static constexpr std::chrono::milliseconds kRetry{50};
  // The WAL starts over only this long after the game's last write, so that its header's sync
  // is over before a write a frame after that one, rather than in the middle of a burst.
  static constexpr std::chrono::milliseconds kQuiet{4};
  static constexpr off_t kWalHeaderBytes = 32;
  static constexpr int kFrameHeaderBytes = 24;
  // The game's own WAL starts over near kCheckpointFrames, so it never reserves.
  static constexpr int kReserveAfterFrames = 2 * kCheckpointFrames;
  static constexpr off_t kReserveBytes = off_t{16} << 20;

  sqlite3* _db;
  sqlite3* _pin;
  Statement _restartWrite;
  Statement _pinRead;
  std::mutex _writeLock;
  std::atomic<uint64_t> _commits{0};
  std::atomic<Clock::rep> _lastCommit{0};  // when, since the clock's epoch
  // The store's thread only.
  std::string _walPath;
  int _frameBytes;
  int _wal = -1;
  off_t _reservedTo = 0;
  // The game's thread only (under _writeLock).
  int _lastFrames = 0;
  int _nextRequest = kCheckpointFrames;
  std::mutex _mutex;
  std::condition_variable _wake;  // the thread: work to do
  bool _requested = false;
  bool _stopping = false;
  std::thread _thread;  // last: starts once everything it reads is set up
};

namespace {

Failure Prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc == SQLITE_OK ? Failure{} : FailureFrom(db, rc, "preparing statements");
}

struct Attempt {
  sqlite3* db = nullptr;
  std::unique_ptr<SqlitePrefsStatements> statements;
  Failure failure;
};

void CloseWithoutCheckpoint(sqlite3* db) {
  if (!db) return;
  // Leave an unusable file and its WAL exactly as found, for whoever looks at them later.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

// Checks a freshly opened file, sets it up for use and prepares the statements.
Failure MakeReady(sqlite3* db, SqlitePrefsStatements& statements) {
  if (sqlite3_db_readonly(db, "main") == 1) return Failure{"the file opened for reading only"};
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  bool blank = false;
  if (Failure f = QuickCheck(db)) return f;
  if (Failure f = CheckSchema(db, blank)) return f;
  if (Failure f = Configure(db)) return f;
  if (blank) {
    if (Failure f = Initialise(db)) return f;
  }
  const std::pair<const char*, Statement*> kinds[] = {{kUpsertInt, &statements.upsertInt},
                                                      {kUpsertFloat, &statements.upsertFloat},
                                                      {kUpsertString, &statements.upsertString},
                                                      {kSelect, &statements.select},
                                                      {kHas, &statements.has},
                                                      {kDelete, &statements.remove},
                                                      {kDeleteAll, &statements.removeAll},
                                                      {"BEGIN IMMEDIATE", &statements.begin},
                                                      {"COMMIT", &statements.commit},
                                                      {"ROLLBACK", &statements.rollback}};
  for (const auto& [sql, statement] : kinds) {
    if (Failure f = Prepare(db, sql, *statement)) return f;
  }
  return {};
}

// Opens `path` as a store, making it when missing; on failure nothing stays open.
Attempt TryOpen(const fs::path& path) {
  Attempt attempt;
  auto statements = std::make_unique<SqlitePrefsStatements>();
  const int rc =
      sqlite3_open_v2(path.c_str(), &attempt.db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  attempt.failure =
      rc != SQLITE_OK ? FailureFrom(attempt.db, rc, "opening") : MakeReady(attempt.db, *statements);
  if (attempt.failure) {
    statements.reset();
    CloseWithoutCheckpoint(attempt.db);
    attempt.db = nullptr;
  } else {
    attempt.statements = std::move(statements);
  }
  return attempt;
}

// The value of a `SELECT kind, value` row (kind in column `column`, value after it) when it
// is of kind T. Values of the wrong kind or storage class (an edited file) read as absent.
template <typename T>
std::optional<T> ValueOfRow(sqlite3_stmt* row, int column) {
  const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  const int value = column + 1;
  const int type = sqlite3_column_type(row, value);
  if constexpr (std::is_same_v<T, int32_t>) {
    if (!kind || std::strcmp(kind, "int") != 0 || type != SQLITE_INTEGER) return std::nullopt;
    const int64_t number = sqlite3_column_int64(row, value);
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(number);
  } else if constexpr (std::is_same_v<T, float>) {
    if (!kind || std::strcmp(kind, "float") != 0) return std::nullopt;
    if (type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(row, value));
    if (type != SQLITE_INTEGER) return std::nullopt;
    const int64_t bits = sqlite3_column_int64(row, value);
    if (bits < 0 || bits > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(bits));
  } else {
    if (!kind || std::strcmp(kind, "string") != 0 || type != SQLITE_TEXT) return std::nullopt;
    return ColumnText(row, value);
  }
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += std::string(suffix);
  return result;
}

// Copies the values of a connection opened for reading into `into`.
Failure CopyInto(sqlite3* db, MemoryPrefsStore& into) {
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  bool blank = false;
  if (Failure failure = QuickCheck(db)) return failure;
  if (Failure failure = CheckSchema(db, blank)) return failure;
  if (blank) return {};
  Statement rows;
  if (Failure failure = Prepare(db, kSelectAll, rows)) return failure;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const std::string key = ColumnText(rows.get(), 0);
    if (auto number = ValueOfRow<int32_t>(rows.get(), 1)) {
      into.SetInt(key, *number);
    } else if (auto real = ValueOfRow<float>(rows.get(), 1)) {
      into.SetFloat(key, *real);
    } else if (auto text = ValueOfRow<std::string>(rows.get(), 1)) {
      into.SetString(key, *text);
    }
  }
  return rc == SQLITE_DONE ? Failure{} : FailureFrom(db, rc, "reading table prefs");
}

Failure ReadOnce(const std::string& name, int flags, const char* vfs, MemoryPrefsStore& into) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, vfs);
  Failure failure =
      rc != SQLITE_OK ? FailureFrom(db, rc, "opening for reading") : CopyInto(db, into);
  // A reading connection never checkpoints, so the file and its WAL stay as they are.
  CloseWithoutCheckpoint(db);
  if (failure) into.DeleteAll();
  return failure;
}

// "file:" and the path, for opening with URI parameters.
std::string FileUri(const fs::path& path) {
  std::string uri = "file:";
  for (const char c : path.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::strchr("/-._~", c)) {
      uri += c;
    } else {
      constexpr const char* kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    }
  }
  return uri;
}

// Reads a sound store that cannot be written into a memory store, leaving its files as they
// are. SQLite reads a WAL database through the index in -shm, which it has to be able to make
// and grow; where it cannot (a full disk, a read-only folder), or with `useShm` false, the
// store is read through an index of the reading connection's own, or, when no WAL lies beside
// it, as a file that does not change.
Failure ReadIntoMemory(const fs::path& path, MemoryPrefsStore& into, bool useShm = true) {
  Failure first;
  if (useShm) {
    first = ReadOnce(path.string(), SQLITE_OPEN_READONLY, nullptr, into);
    if (!first || first.damaged || first.busy) return first;
  }
  Failure second;
  if (Exists(WithSuffix(path, "-wal"))) {
    PrivateIndexVfs privateIndex(sqlite3_vfs_find(nullptr));
    second = privateIndex.Name()
                 ? ReadOnce(path.string(), SQLITE_OPEN_READONLY, privateIndex.Name(), into)
                 : Failure{"cannot set up reading without the -shm index"};
  } else {
    second = ReadOnce(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr, into);
  }
  // The first reason says more about why the file could not be read as usual.
  return second && !second.damaged && first ? first : second;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return stamp;
}

// "<path>.corrupt-<UTC time>", numbered when a file of that name is already there.
fs::path AsidePath(const fs::path& path) {
  const fs::path base = WithSuffix(path, std::string(".corrupt-").append(UtcStamp()));
  fs::path aside = base;
  for (int n = 2; Exists(aside); ++n) aside = WithSuffix(base, "-" + std::to_string(n));
  return aside;
}

// SQLite takes an empty file for a new database and then deletes the WAL beside it, and takes
// some short files for empty ones too; neither may happen to a file that held progress.
Failure CheckEntry(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::directory) return Damage("it is a folder, not a file");
  if (status.type() != fs::file_type::regular) return Damage("it is not a regular file");
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return {};  // SQLite says what is wrong when it opens the file
  const fs::path wal = WithSuffix(path, "-wal");
  // An empty WAL holds nothing (a failed open on a full disk leaves one).
  const uintmax_t walSize = fs::file_size(wal, ec);
  const bool hasWal = Exists(wal) && (ec || walSize > 0);
  // Empty with no WAL: made but never written (a crash while creating it), a new store.
  if (size >= kSmallestDatabase || (size == 0 && !hasWal)) return {};
  std::string cause = size == 0 ? std::string("the file is empty")
                                : "the file is only " + std::to_string(size) + " bytes long";
  if (hasWal) cause += " while its journal " + wal.filename().string() + " lies beside it";
  return Damage(cause);
}

// Moves the file and its -wal and -shm to `aside`; an error text when that fails. A companion
// that cannot be moved is deleted: left beside a new file, an old WAL would be replayed into it.
std::string MoveAside(const fs::path& path, const fs::path& aside) {
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) return ec.message();
  for (const char* companion : {"-wal", "-shm"}) {
    fs::path from = WithSuffix(path, companion);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(aside, companion), ec);
    if (!ec) continue;
    fs::remove(from, ec);
    if (ec) return "cannot move or delete " + from.string() + ": " + ec.message();
  }
  return {};
}

// The first of the store's entries that is a symbolic link: the game writes only inside its
// folder, and a link planted there would send its writes (and SQLite's new files) elsewhere.
std::optional<fs::path> LinkedEntry(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const fs::path entry = WithSuffix(path, suffix);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(entry, ec))) return entry;
  }
  return std::nullopt;
}

// An empty memory store, and the error line that says why.
PrefsOpenResult InMemory(std::string error, fs::path movedTo = {}) {
  error += "; keeping preferences in memory until the game ends";
  Log::Error(error);
  return PrefsOpenResult{std::make_unique<MemoryPrefsStore>(), PrefsOpenOutcome::InMemory,
                         std::move(error), std::move(movedTo)};
}

// The store at `path` when `link`, one of its entries, is a symbolic link: nothing is written
// and nothing read through it, and with only the -shm a link the progress is read without it.
PrefsOpenResult BesideALink(const fs::path& path, const fs::path& link) {
  const std::string refused =
      "prefs: " + link.string() + " is a symbolic link, which the game does not follow";
  if (link != WithSuffix(path, "-shm")) return InMemory(refused);
  auto copy = std::make_unique<MemoryPrefsStore>();
  if (Failure failure = ReadIntoMemory(path, *copy, /*useShm=*/false)) {
    return InMemory(refused + ", and " + path.string() + " cannot be read without it (" +
                    failure.cause + ")");
  }
  std::string error = refused + "; showing the progress " + path.string() +
                      " holds and keeping changes in memory until the game ends; the files "
                      "are left as they are";
  Log::Error(error);
  return PrefsOpenResult{std::move(copy), PrefsOpenOutcome::ReadOnly, std::move(error), {}};
}

#if !WASHER_PREFS_CHECKPOINT_THREAD
// Called after every commit of a store built without the checkpoint thread.
void (*g_commitListener)() = nullptr;

// Runs after every commit of the game's connection of a store without the checkpoint thread:
// checkpoints inline as SQLite's automatic checkpoint would (it is itself a commit hook, which
// this one replaces), then tells the listener.
int OnCommitInline(void* /*unused*/, sqlite3* db, const char* name, int frames) {
  if (frames >= kCheckpointFrames) {
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  if (g_commitListener) g_commitListener();
  return SQLITE_OK;
}
#else
// Runs after every commit of the game's connection, on the game's thread.
int OnCommit(void* checkpointer, sqlite3* /*db*/, const char* /*name*/, int frames) {
  static_cast<SqlitePrefsCheckpointer*>(checkpointer)->Committed(frames);
  return SQLITE_OK;
}
#endif

}  // namespace

fs::path SqlitePrefsStore::DefaultPath() {
  return DataDirectory() / "prefs.sqlite3";
}

bool SqlitePrefsStore::CanWrite(const fs::path& path) {
  auto refused = [](const fs::path& target) {
    return ::access(target.c_str(), W_OK) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
  };
  if (Exists(path) && refused(path)) return false;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return !(Exists(folder) && refused(folder));
}

PrefsOpenResult SqlitePrefsStore::Open(const fs::path& path, PrefsWritableCheck canWrite,
                                       std::chrono::milliseconds retryEvery) {
  auto store = [&](Attempt& attempt) {
    auto opened = std::unique_ptr<SqlitePrefsStore>(
        new SqlitePrefsStore(path, attempt.db, std::move(attempt.statements)));
    opened->StartCheckpointer();
    return std::unique_ptr<PrefsStore>(std::move(opened));
  };
  const std::string name = path.string();
  // Keeps a damaged file (and its journal) aside and starts an empty store in its place.
  auto recover = [&](const std::string& cause) {
    const bool withWal = Exists(WithSuffix(path, "-wal"));
    const fs::path aside = AsidePath(path);
    if (std::string error = MoveAside(path, aside); !error.empty()) {
      return InMemory("prefs: " + name + " is unusable (" + cause +
                      ") and cannot be moved aside (" + error + ")");
    }
    const std::string moved =
        std::string(withWal ? "moved it and its -wal journal to " : "moved it to ") +
        aside.string();
    Attempt fresh = TryOpen(path);
    if (fresh.failure) {
      return InMemory("prefs: " + name + " is unusable (" + cause + "); " + moved +
                          " but cannot create a new one (" + fresh.failure.cause + ")",
                      aside);
    }
    std::string error =
        "prefs: " + name + " is unusable (" + cause + "); " + moved + " and started an empty store";
    Log::Error(error);
    return PrefsOpenResult{store(fresh), PrefsOpenOutcome::Recovered, std::move(error), aside};
  };
  // A sound file this process cannot write now: show what it holds, keep changes in memory,
  // and store them once the file can be written.
  auto readOnly = [&](const std::string& why) {
    auto copy = std::make_unique<MemoryPrefsStore>();
    Failure failure = ReadIntoMemory(path, *copy);
    if (failure.damaged) return recover(failure.cause);
    if (failure.busy) return InMemory("prefs: " + name + " is in use (" + failure.cause + ")");
    if (failure) {
      return InMemory("prefs: " + name + " cannot be written (" + why + ") nor read (" +
                      failure.cause + "); the file is left as it is");
    }
    std::string error = "prefs: " + name + " cannot be written (" + why +
                        "); showing the progress it holds and keeping changes in memory until "
                        "it can be written again; the file is left as it is";
    Log::Error(error);
    return PrefsOpenResult{
        std::make_unique<DeferredPrefsStore>(path, canWrite, retryEvery, std::move(copy)),
        PrefsOpenOutcome::ReadOnly,
        std::move(error),
        {}};
  };

  std::error_code ec;
  if (path.has_parent_path() && !fs::is_directory(path.parent_path(), ec)) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      return InMemory("prefs: cannot create " + name + " (cannot make folder " +
                      path.parent_path().string() + ": " + ec.message() + ")");
    }
  }

  if (const std::optional<fs::path> link = LinkedEntry(path)) return BesideALink(path, *link);
  if (Failure damage = CheckEntry(path)) return recover(damage.cause);
  if (Exists(path) && !canWrite(path)) return readOnly("no permission to write it or its folder");

  Attempt first = TryOpen(path);
  if (!first.failure) return {store(first), PrefsOpenOutcome::Opened, {}, {}};
  const std::string& cause = first.failure.cause;
  if (first.failure.busy) return InMemory("prefs: " + name + " is in use (" + cause + ")");
  if (first.failure.damaged) return recover(cause);
  if (!Exists(path)) return InMemory("prefs: cannot create " + name + " (" + cause + ")");
  // No space, no rights, a read-only file system: the file is as sound as before.
  return readOnly(cause);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::TakeOver(const fs::path& path,
                                                             PrefsWritableCheck canWrite,
                                                             const MemoryPrefsStore& values) {
  if (LinkedEntry(path) || CheckEntry(path) || (Exists(path) && !canWrite(path))) return nullptr;
  Attempt attempt = TryOpen(path);
  if (attempt.failure) return nullptr;
  auto opened = std::unique_ptr<SqlitePrefsStore>(
      new SqlitePrefsStore(path, attempt.db, std::move(attempt.statements)));
  if (!opened->ReplaceAll(values)) return nullptr;
  opened->StartCheckpointer();
  return opened;
}

bool SqlitePrefsStore::ReplaceAll(const MemoryPrefsStore& values) {
  auto step = [](sqlite3_stmt* statement) {
    ResetOnExit reset(statement);
    return sqlite3_step(statement) == SQLITE_DONE;
  };
  const std::vector<PrefsWrite> writes = values.Contents();
  bool ok = step(_statements->begin.get()) && step(_statements->removeAll.get());
  for (size_t i = 0; ok && i < writes.size(); ++i) {
    sqlite3_stmt* statement = Prepared(writes[i]);
    ok = BindText(statement, 1, writes[i].key) == SQLITE_OK && step(statement);
  }
  ok = ok && step(_statements->commit.get());
  if (!ok && !sqlite3_get_autocommit(_db)) step(_statements->rollback.get());
  return ok;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path, sqlite3* db,
                                   std::unique_ptr<SqlitePrefsStatements> statements)
    : _path(std::move(path)), _db(db), _statements(std::move(statements)) {}

void SqlitePrefsStore::SetCommitListener(void (*listener)()) {
#if WASHER_PREFS_CHECKPOINT_THREAD
  (void)listener;
#else
  g_commitListener = listener;
#endif
}

void SqlitePrefsStore::StartCheckpointer() {
#if !WASHER_PREFS_CHECKPOINT_THREAD
  // Built without the thread (the browser's build: no threads, and a file system in memory
  // that never waits for a disk): commits checkpoint inline.
  sqlite3_wal_hook(_db, &OnCommitInline, nullptr);
#else
  // A connection only checkpoints once it has read the file and found it in WAL mode.
  auto open = [this](sqlite3*& db) {
    return sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                           nullptr) == SQLITE_OK &&
           sqlite3_exec(db, "PRAGMA synchronous = NORMAL; SELECT count(*) FROM sqlite_schema",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  sqlite3* db = nullptr;
  sqlite3* pin = nullptr;
  Statement restartWrite;
  Statement pinRead;
  bool ready =
      open(db) && open(pin) && SqlitePrefsCheckpointer::Prepare(db, pin, restartWrite, pinRead);
  if (ready) {
    // Its own checkpoints are the thread's to make; it never waits for a lock.
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_wal_autocheckpoint(pin, 0);
    try {
      _checkpointer = std::make_unique<SqlitePrefsCheckpointer>(db, pin, restartWrite, pinRead);
    } catch (const std::system_error&) {
      _checkpointer.reset();
    }
  }
  if (!_checkpointer) {
    // SQLite's own checkpoints on the game's thread: occasional slow writes, nothing lost.
    Log::Warning("prefs: cannot start the checkpoint thread for " + _path.string() +
                 "; some writes will wait for the disk");
    restartWrite.reset();
    pinRead.reset();
    sqlite3_close_v2(pin);
    sqlite3_close_v2(db);
    return;
  }
  // Replaces SQLite's automatic checkpoint, which is itself a commit hook.
  sqlite3_wal_autocheckpoint(_db, 0);
  sqlite3_wal_hook(_db, &OnCommit, _checkpointer.get());
  auto guard = _checkpointer->LockForWrite();
  _checkpointer->StartWal();
#endif
}

std::unique_lock<std::mutex> SqlitePrefsStore::LockForWrite() {
  return _checkpointer ? _checkpointer->LockForWrite() : std::unique_lock<std::mutex>();
}

SqlitePrefsStore::~SqlitePrefsStore() {
  // The checkpoint thread goes first; the game's connection, closing last, checkpoints what
  // is left and removes the WAL.
  sqlite3_wal_hook(_db, nullptr, nullptr);
  _checkpointer.reset();
  _statements.reset();
  sqlite3_close_v2(_db);
}

void SqlitePrefsStore::ReportFailure(std::string_view what, std::string_view key,
                                     bool& failing) const {
  if (failing) return;
  failing = true;
  Log::Error("prefs: cannot " + std::string(what) + " '" + std::string(key) + "' in " +
             _path.string() + ": " + ErrorText(_db));
}

void SqlitePrefsStore::RunWrite(sqlite3_stmt* statement, std::string_view what,
                                std::string_view key) {
  auto guard = LockForWrite();
  ResetOnExit reset(statement);
  if (BindText(statement, 1, key) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE) {
    ReportFailure(what, key, _writeFailing);
  } else {
    _writeFailing = false;
  }
}

sqlite3_stmt* SqlitePrefsStore::Prepared(const PrefsWrite& write) {
  return std::visit(
      [this](const auto& value) -> sqlite3_stmt* {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return _statements->remove.get();
        } else if constexpr (std::is_same_v<T, int32_t>) {
          sqlite3_stmt* statement = _statements->upsertInt.get();
          sqlite3_bind_int(statement, 2, value);
          return statement;
        } else if constexpr (std::is_same_v<T, float>) {
          sqlite3_stmt* statement = _statements->upsertFloat.get();
          if (std::isnan(value)) {
            sqlite3_bind_int64(statement, 2, std::bit_cast<uint32_t>(value));
          } else {
            sqlite3_bind_double(statement, 2, static_cast<double>(value));
          }
          return statement;
        } else {
          sqlite3_stmt* statement = _statements->upsertString.get();
          BindText(statement, 2, value);
          return statement;
        }
      },
      write.value);
}

void SqlitePrefsStore::SetInt(std::string_view key, int32_t value) {
  RunWrite(Prepared(PrefsWrite::Int(key, value)), "write", key);
}

void SqlitePrefsStore::SetFloat(std::string_view key, float value) {
  RunWrite(Prepared(PrefsWrite::Float(key, value)), "write", key);
}

void SqlitePrefsStore::SetString(std::string_view key, std::string_view value) {
  RunWrite(Prepared(PrefsWrite::String(key, value)), "write", key);
}

void SqlitePrefsStore::WriteBatch(std::span<const PrefsWrite> writes) {
  if (writes.empty()) return;
  auto guard = LockForWrite();
  auto step = [](sqlite3_stmt* statement) {
    ResetOnExit reset(statement);
    return sqlite3_step(statement) == SQLITE_DONE;
  };
  bool ok = step(_statements->begin.get());
  for (size_t i = 0; ok && i < writes.size(); ++i) {
    sqlite3_stmt* statement = Prepared(writes[i]);
    ok = BindText(statement, 1, writes[i].key) == SQLITE_OK && step(statement);
  }
  ok = ok && step(_statements->commit.get());
  if (ok) {
    _writeFailing = false;
    return;
  }
  // The error text first, before the rollback replaces it.
  ReportFailure("write", writes.front().key, _writeFailing);
  if (!sqlite3_get_autocommit(_db)) step(_statements->rollback.get());
}

void SqlitePrefsStore::DeleteKey(std::string_view key) {
  RunWrite(_statements->remove.get(), "delete", key);
}

void SqlitePrefsStore::DeleteAll() {
  auto guard = LockForWrite();
  sqlite3_stmt* statement = _statements->removeAll.get();
  ResetOnExit reset(statement);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    ReportFailure("delete", "*", _writeFailing);
  } else {
    _writeFailing = false;
  }
}

bool SqlitePrefsStore::SelectRow(std::string_view key) const {
  sqlite3_stmt* statement = _statements->select.get();
  if (BindText(statement, 1, key) != SQLITE_OK) {
    ReportFailure("read", key, _readFailing);
    return false;
  }
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    ReportFailure("read", key, _readFailing);
    return false;
  }
  _readFailing = false;
  return rc == SQLITE_ROW;
}

bool SqlitePrefsStore::HasKey(std::string_view key) const {
  sqlite3_stmt* statement = _statements->has.get();
  ResetOnExit reset(statement);
  if (BindText(statement, 1, key) != SQLITE_OK) {
    ReportFailure("read", key, _readFailing);
    return false;
  }
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    ReportFailure("read", key, _readFailing);
    return false;
  }
  _readFailing = false;
  return rc == SQLITE_ROW;
}

std::optional<int32_t> SqlitePrefsStore::FindInt(std::string_view key) const {
  ResetOnExit reset(_statements->select.get());
  if (!SelectRow(key)) return std::nullopt;
  return ValueOfRow<int32_t>(_statements->select.get(), 0);
}

std::optional<float> SqlitePrefsStore::FindFloat(std::string_view key) const {
  ResetOnExit reset(_statements->select.get());
  if (!SelectRow(key)) return std::nullopt;
  return ValueOfRow<float>(_statements->select.get(), 0);
}

std::optional<std::string> SqlitePrefsStore::FindString(std::string_view key) const {
  ResetOnExit reset(_statements->select.get());
  if (!SelectRow(key)) return std::nullopt;
  return ValueOfRow<std::string>(_statements->select.get(), 0);
}

}  // namespace engine
