#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };

// "start", "complete" or "fail", as written to the outbox.
[[nodiscard]] std::string_view ProgressionStatusName(ProgressionStatus status);

using AnalyticsFields = std::map<std::string, std::string>;

// One event as the analytics library took it.
struct AnalyticsEvent {
  enum class Kind { Custom, Progression };
  Kind kind = Kind::Custom;
  std::string id;                   // custom events
  std::optional<float> value;       // custom events
  ProgressionStatus status{};       // progression events
  std::vector<std::string> levels;  // progression events: one to three level strings
  std::optional<int> score;         // progression events
  AnalyticsFields fields;
};

// Our analytics library. Every event becomes one JSON line in the outbox file
// (DataDirectory()/analytics_outbox.jsonl unless told otherwise), with the time, the kind
// ("custom" or "progression"), the id or the status and level strings, and the fields; a
// delivery agent or a developer reads it from there. Events are also kept in memory for tests.
// Main thread only.
class Analytics {
 public:
  static constexpr std::string_view kOutboxName = "analytics_outbox.jsonl";
  // The in-memory record keeps this many of the latest events.
  static constexpr size_t kRecordLimit = 4096;

  // Marks the library initialised. The outbox needs no setting up, so events sent before it
  // are written all the same.
  static void Initialise();
  [[nodiscard]] static bool IsInitialised();

  static void CustomEvent(std::string_view id, std::optional<float> value = std::nullopt,
                          const AnalyticsFields& fields = {});
  // Empty level strings after the first are left out.
  static void ProgressionEvent(ProgressionStatus status, std::string_view level1,
                               std::string_view level2 = {}, std::string_view level3 = {},
                               std::optional<int> score = std::nullopt,
                               const AnalyticsFields& fields = {});

  // Where events go now.
  [[nodiscard]] static std::filesystem::path OutboxPath();
  // Sends the outbox elsewhere (tests and tools); an empty path restores the data folder's.
  static void SetOutboxPath(std::filesystem::path path);
  // Whether records go to the outbox: on unless switched off here (the game's settings) or by
  // the environment variable WASHER_ANALYTICS=off, which wins. While off, nothing is appended
  // to the outbox; events are still kept in memory.
  static constexpr std::string_view kSwitchVariable = "WASHER_ANALYTICS";
  static void SetEnabled(bool enabled);
  [[nodiscard]] static bool Enabled();

  // Appends a record to the outbox at OutboxPath(), unless analytics is off (then false). One
  // Outbox serves every record while that path stays, so a disk that refuses them logs one error,
  // not one per record.
  static bool WriteToOutbox(const nlohmann::ordered_json& record);

  // Events taken since the last ClearRecord, oldest first.
  [[nodiscard]] static const std::vector<AnalyticsEvent>& Events();
  // Forgets the recorded events and the initialisation (for tests).
  static void ClearRecord();
};

}  // namespace engine
