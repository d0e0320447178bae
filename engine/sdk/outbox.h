#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A file of JSON objects, one per line, that outside services append their records to. Each
// line goes out in one write() on a file opened for appending, so a crash or a kill leaves
// either the whole line or none of it (a line cut short by a full disk or a power loss is
// skipped by Read and sealed off by the next Append). Past `limit` bytes the oldest lines are
// dropped until half of the limit is left. A symbolic link in the file's place is not followed.
class Outbox {
 public:
  // About 4000 events of a few hundred bytes.
  static constexpr size_t kDefaultLimit = 512 * 1024;

  explicit Outbox(std::filesystem::path path, size_t limit = kDefaultLimit);

  // Appends one line (creating the file and its folder as needed). False when it cannot be
  // written: the first such failure logs an error naming the file and the cause, later ones are
  // only counted until an append works again, which logs the count. So a full or read-only
  // disk costs one error line, not one per event.
  bool Append(const nlohmann::ordered_json& record);

  // Appends that failed since the last one that worked.
  [[nodiscard]] size_t Failures() const { return _failures; }

  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }
  [[nodiscard]] size_t Limit() const { return _limit; }

  struct Contents {
    std::vector<nlohmann::ordered_json> records;  // oldest first
    size_t skipped = 0;                           // torn or unreadable lines left out
  };
  // Every whole, readable line of the file; a missing file reads as empty.
  [[nodiscard]] static Contents Read(const std::filesystem::path& path);

 private:
  // Writes the line; false (and `failure` set) when it cannot.
  bool Write(const nlohmann::ordered_json& record, std::string& failure);
  // Keeps the newest whole lines that fit in half the limit.
  bool DropOldest(std::string& failure);

  std::filesystem::path _path;
  size_t _limit;
  size_t _failures = 0;
};

// A new record holding the current time (UTC, ISO 8601 to the millisecond) and its kind.
[[nodiscard]] nlohmann::ordered_json OutboxRecord(std::string_view kind);

}  // namespace engine
