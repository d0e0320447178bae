#include "engine/prefs/sqlite_prefs_store.h"

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/prefs/memory_prefs_store.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours in the SQLite header, so another program's database is not mistaken
// for an empty store.
constexpr int32_t kApplicationId = 0x57534852;  // "WSHR"
constexpr int kSchemaVersion = 1;
// Long enough for another instance of the game to finish a write, short enough not to hang boot.
constexpr int kBusyTimeoutMs = 1000;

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
struct Failure {
  std::string cause;
  bool busy = false;  // another process holds the file: not a reason to move it aside
  explicit operator bool() const { return !cause.empty(); }
};

Failure FailureFrom(sqlite3* db, int rc, std::string_view doing) {
  Failure failure;
  failure.cause = std::string(doing) + ": " + ErrorText(db);
  failure.busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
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
  return Failure{"quick_check: " + result};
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
    return Failure{"not a preferences store (a SQLite database of another program)"};
  }
  if (version != kSchemaVersion) {
    return Failure{"preferences store of schema version " + std::to_string(version) +
                   ", this game reads version " + std::to_string(kSchemaVersion)};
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
    if (!matches) return Failure{"table prefs has unexpected columns"};
    ++index;
  }
  if (rc != SQLITE_DONE) return FailureFrom(db, rc, "reading table prefs");
  if (index == 0) return Failure{"no table prefs"};
  if (index != std::size(kColumns)) return Failure{"table prefs has unexpected columns"};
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
  if (sqlite3_db_readonly(db, "main") == 1) return Failure{"the file is read-only"};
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
                                                      {kDeleteAll, &statements.removeAll}};
  for (const auto& [sql, statement] : kinds) {
    if (Failure f = Prepare(db, sql, *statement)) return f;
  }
  return {};
}

// Opens `path` as a store, making it when missing; on failure nothing stays open.
Attempt TryOpen(const fs::path& path) {
  Attempt attempt;
  auto statements = std::make_unique<SqlitePrefsStatements>();
  const int rc = sqlite3_open_v2(path.c_str(), &attempt.db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return stamp;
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

// "<path>.corrupt-<UTC time>", numbered when a file of that name is already there.
fs::path AsidePath(const fs::path& path) {
  const fs::path base = WithSuffix(path, ".corrupt-" + UtcStamp());
  fs::path aside = base;
  for (int n = 2; Exists(aside); ++n) aside = WithSuffix(base, "-" + std::to_string(n));
  return aside;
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

}  // namespace

fs::path SqlitePrefsStore::DefaultPath() {
  return DataDirectory() / "prefs.sqlite3";
}

PrefsOpenResult SqlitePrefsStore::Open(const fs::path& path) {
  auto inMemory = [&](std::string error, fs::path movedTo = {}) {
    error += "; keeping preferences in memory until the game ends";
    Log::Error(error);
    return PrefsOpenResult{std::make_unique<MemoryPrefsStore>(), PrefsOpenOutcome::InMemory,
                           std::move(error), std::move(movedTo)};
  };
  auto store = [&](Attempt& attempt) {
    return std::unique_ptr<PrefsStore>(
        new SqlitePrefsStore(path, attempt.db, std::move(attempt.statements)));
  };
  const std::string name = path.string();

  std::error_code ec;
  if (path.has_parent_path() && !fs::is_directory(path.parent_path(), ec)) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      return inMemory("prefs: cannot create " + name + " (cannot make folder " +
                      path.parent_path().string() + ": " + ec.message() + ")");
    }
  }

  Attempt first = TryOpen(path);
  if (!first.failure) return {store(first), PrefsOpenOutcome::Opened, {}, {}};
  const std::string& cause = first.failure.cause;
  if (first.failure.busy) return inMemory("prefs: " + name + " is in use (" + cause + ")");
  if (!Exists(path)) return inMemory("prefs: cannot create " + name + " (" + cause + ")");

  const fs::path aside = AsidePath(path);
  if (std::string error = MoveAside(path, aside); !error.empty()) {
    return inMemory("prefs: " + name + " is unusable (" + cause + ") and cannot be moved aside (" +
                    error + ")");
  }
  Attempt fresh = TryOpen(path);
  if (fresh.failure) {
    return inMemory("prefs: " + name + " is unusable (" + cause + "); moved it to " +
                        aside.string() + " but cannot create a new one (" + fresh.failure.cause +
                        ")",
                    aside);
  }
  std::string error = "prefs: " + name + " is unusable (" + cause + "); moved it to " +
                      aside.string() + " and started an empty store";
  Log::Error(error);
  return {store(fresh), PrefsOpenOutcome::Recovered, std::move(error), aside};
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path, sqlite3* db,
                                   std::unique_ptr<SqlitePrefsStatements> statements)
    : _path(std::move(path)), _db(db), _statements(std::move(statements)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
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
  ResetOnExit reset(statement);
  if (BindText(statement, 1, key) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE) {
    ReportFailure(what, key, _writeFailing);
  } else {
    _writeFailing = false;
  }
}

void SqlitePrefsStore::SetInt(std::string_view key, int32_t value) {
  sqlite3_stmt* statement = _statements->upsertInt.get();
  sqlite3_bind_int(statement, 2, value);
  RunWrite(statement, "write", key);
}

void SqlitePrefsStore::SetFloat(std::string_view key, float value) {
  sqlite3_stmt* statement = _statements->upsertFloat.get();
  if (std::isnan(value)) {
    sqlite3_bind_int64(statement, 2, std::bit_cast<uint32_t>(value));
  } else {
    sqlite3_bind_double(statement, 2, static_cast<double>(value));
  }
  RunWrite(statement, "write", key);
}

void SqlitePrefsStore::SetString(std::string_view key, std::string_view value) {
  sqlite3_stmt* statement = _statements->upsertString.get();
  BindText(statement, 2, value);
  RunWrite(statement, "write", key);
}

void SqlitePrefsStore::DeleteKey(std::string_view key) {
  RunWrite(_statements->remove.get(), "delete", key);
}

void SqlitePrefsStore::DeleteAll() {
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

namespace {

bool KindIs(sqlite3_stmt* select, const char* kind) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
  return text && std::strcmp(text, kind) == 0;
}

}  // namespace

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

// Values of the wrong kind or storage class (an edited file) read as absent.
std::optional<int32_t> SqlitePrefsStore::FindInt(std::string_view key) const {
  sqlite3_stmt* statement = _statements->select.get();
  ResetOnExit reset(statement);
  if (!SelectRow(key) || !KindIs(statement, "int") ||
      sqlite3_column_type(statement, 1) != SQLITE_INTEGER) {
    return std::nullopt;
  }
  int64_t value = sqlite3_column_int64(statement, 1);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<float> SqlitePrefsStore::FindFloat(std::string_view key) const {
  sqlite3_stmt* statement = _statements->select.get();
  ResetOnExit reset(statement);
  if (!SelectRow(key) || !KindIs(statement, "float")) return std::nullopt;
  switch (sqlite3_column_type(statement, 1)) {
    case SQLITE_FLOAT:
      return static_cast<float>(sqlite3_column_double(statement, 1));
    case SQLITE_INTEGER: {
      int64_t bits = sqlite3_column_int64(statement, 1);
      if (bits < 0 || bits > std::numeric_limits<uint32_t>::max()) return std::nullopt;
      return std::bit_cast<float>(static_cast<uint32_t>(bits));
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> SqlitePrefsStore::FindString(std::string_view key) const {
  sqlite3_stmt* statement = _statements->select.get();
  ResetOnExit reset(statement);
  if (!SelectRow(key) || !KindIs(statement, "string") ||
      sqlite3_column_type(statement, 1) != SQLITE_TEXT) {
    return std::nullopt;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
  const int size = sqlite3_column_bytes(statement, 1);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

}  // namespace engine
