#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/sqlite_prefs_store.h"

namespace engine {

// The preferences of a file that cannot be written now (no space, no rights, a read-only file
// system), kept in memory from the values it held. A write, at most once per `retryEvery`, tries
// the file again, quietly; once it can be written it is made to hold these values, in one
// transaction, and serves every call from then on. Until then a kill loses the changes.
class DeferredPrefsStore final : public PrefsStore {
 public:
  DeferredPrefsStore(std::filesystem::path path, PrefsWritableCheck canWrite,
                     std::chrono::milliseconds retryEvery,
                     std::unique_ptr<MemoryPrefsStore> values);

  // Whether the values are in the file now.
  [[nodiscard]] bool InFile() const { return _file != nullptr; }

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
  using Clock = std::chrono::steady_clock;

  // The store a call goes to: the file once it is in use, else the copy in memory.
  template <typename Call>
  decltype(auto) Either(Call call) const {
    return _file ? call(static_cast<SqlitePrefsStore&>(*_file))
                 : call(static_cast<MemoryPrefsStore&>(*_memory));
  }
  // After a write to the copy in memory: tries the file when it is time to.
  void Retry();

  std::filesystem::path _path;
  PrefsWritableCheck _canWrite;
  Clock::duration _retryEvery;
  Clock::time_point _nextTry;
  std::unique_ptr<MemoryPrefsStore> _memory;  // null once the file is in use
  std::unique_ptr<SqlitePrefsStore> _file;
};

}  // namespace engine
