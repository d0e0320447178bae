#pragma once

#include <filesystem>
#include <memory>

#include "engine/prefs/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqlitePrefsStatements;

enum class PrefsOpenOutcome {
  Opened,     // the file was a valid store, or there was none and a new one was made
  Recovered,  // the file was unusable: it now lies at movedTo, and a new empty file is in use
  InMemory,   // no file store could be made: values last only until the program ends
};

struct [[nodiscard]] PrefsOpenResult {
  std::unique_ptr<PrefsStore> store;  // never null
  PrefsOpenOutcome outcome = PrefsOpenOutcome::Opened;
  std::string error;              // the one error line logged; empty when Opened
  std::filesystem::path movedTo;  // where an unusable file was put; empty if none was moved
};

// The preferences kept in one SQLite file: one table, WAL journal, synchronous=NORMAL.
// Each write is its own transaction, committed before the call returns, so killing the
// process never loses a finished write nor leaves a half-written one. (NORMAL, not FULL:
// a power cut may forget the last few writes but never corrupts the file, and it keeps a
// write well under a millisecond, which matters because volume sliders write every frame.)
// A write or read that fails at run time (disk full, file removed) logs one error line
// and the store carries on; a read then gives its default.
class SqlitePrefsStore final : public PrefsStore {
 public:
  // DataDirectory()/"prefs.sqlite3".
  [[nodiscard]] static std::filesystem::path DefaultPath();

  // Opens the store at `path`, creating the file and its folder when missing. A file that
  // cannot be opened or is not a sound store (not SQLite, another schema, pages that fail
  // PRAGMA quick_check) is renamed to "<path>.corrupt-<UTC time>" together with its -wal and
  // -shm files, and a new empty store takes its place. If no file can be made at all the
  // result holds a MemoryPrefsStore. Either case logs exactly one error line naming the file
  // and the cause. The game can always go on with result.store.
  static PrefsOpenResult Open(const std::filesystem::path& path = DefaultPath());

  ~SqlitePrefsStore() override;

  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }

  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

 protected:
  [[nodiscard]] std::optional<int32_t> FindInt(std::string_view key) const override;
  [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override;

 private:
  SqlitePrefsStore(std::filesystem::path path, sqlite3* db,
                   std::unique_ptr<SqlitePrefsStatements> statements);

  // Runs a prepared write (key bound as ?1, value already bound) and resets it.
  void RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key);
  // Steps the select for `key`; true with the row current when the key is present.
  [[nodiscard]] bool SelectRow(std::string_view key) const;
  void ReportFailure(std::string_view what, std::string_view key, bool& failing) const;

  std::filesystem::path _path;
  sqlite3* _db = nullptr;
  std::unique_ptr<SqlitePrefsStatements> _statements;
  // One error line per run of failures, not one per frame while the disk stays full.
  mutable bool _writeFailing = false;
  mutable bool _readFailing = false;
};

}  // namespace engine
