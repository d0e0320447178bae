/*
 * Turns each analytics event into two copies: a typed one kept in memory and a JSON line for the
 * outbox file. CustomEvent and ProgressionEvent build both side by side and pass them to Take,
 * which stores the first and hands the second to WriteToOutbox. That function also takes records
 * straight from the attribution and social code. It asks Enabled and OutboxPath afresh for each
 * record, so a changed switch or path takes effect on the next write. All of it shares one State
 * without locking.
 */
#include "engine/sdk/analytics.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/paths.h"
#include "engine/sdk/outbox.h"

namespace engine {
namespace {

struct State {
  std::vector<AnalyticsEvent> events;
  std::filesystem::path outboxPath;  // empty: the data folder's
  std::unique_ptr<Outbox> outbox;    // the one at OutboxPath() when it was last written
  bool initialised = false;
  bool enabled = true;
};

State& TheState() {
  static State state;
  return state;
}

nlohmann::ordered_json FieldsJson(const AnalyticsFields& fields) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [name, value] : fields) json[name] = value;
  return json;
}

void Take(AnalyticsEvent event, nlohmann::ordered_json line) {
  State& state = TheState();
  // A full record loses its oldest quarter in one go: at 4096 events the first 1024 are erased, so
  // this event and the 1023 after it are added without shifting the vector.
  if (state.events.size() >= Analytics::kRecordLimit) {
    state.events.erase(state.events.begin(), state.events.begin() + Analytics::kRecordLimit / 4);
  }
  state.events.push_back(std::move(event));
  Analytics::WriteToOutbox(line);
}

// "off", "0", "false" or "no", in any case.
bool IsOff(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "off" || lower == "0" || lower == "false" || lower == "no";
}

}  // namespace

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "unknown";
}

void Analytics::Initialise() {
  TheState().initialised = true;
}

bool Analytics::IsInitialised() {
  return TheState().initialised;
}

void Analytics::CustomEvent(std::string_view id, std::optional<float> value,
                            const AnalyticsFields& fields) {
  AnalyticsEvent event;
  event.kind = AnalyticsEvent::Kind::Custom;
  event.id = id;
  event.value = value;
  event.fields = fields;
  nlohmann::ordered_json line = OutboxRecord("custom");
  line["id"] = id;
  if (value) line["value"] = *value;
  line["fields"] = FieldsJson(fields);
  Take(std::move(event), std::move(line));
}

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view level1,
                                 std::string_view level2, std::string_view level3,
                                 std::optional<int> score, const AnalyticsFields& fields) {
  AnalyticsEvent event;
  event.kind = AnalyticsEvent::Kind::Progression;
  event.status = status;
  // The first level is kept even when empty, so the list always has an entry. With level2 empty
  // and level3 "boss" it holds the first level and "boss", with no gap between.
  event.levels.emplace_back(level1);
  for (std::string_view level : {level2, level3}) {
    if (!level.empty()) event.levels.emplace_back(level);
  }
  event.score = score;
  event.fields = fields;
  nlohmann::ordered_json line = OutboxRecord("progression");
  line["status"] = ProgressionStatusName(status);
  line["levels"] = event.levels;
  if (score) line["score"] = *score;
  line["fields"] = FieldsJson(fields);
  Take(std::move(event), std::move(line));
}

std::filesystem::path Analytics::OutboxPath() {
  const State& state = TheState();
  return state.outboxPath.empty() ? DataDirectory() / kOutboxName : state.outboxPath;
}

void Analytics::SetOutboxPath(std::filesystem::path path) {
  TheState().outboxPath = std::move(path);
}

void Analytics::SetEnabled(bool enabled) {
  TheState().enabled = enabled;
}

bool Analytics::Enabled() {
  // Read on every record (cheap beside the file write), so it holds from the first event on.
  const char* value = std::getenv(std::string(kSwitchVariable).c_str());
  // The variable can only switch off: with "on" the setting in State still decides.
  if (value && IsOff(value)) return false;
  return TheState().enabled;
}

bool Analytics::WriteToOutbox(const nlohmann::ordered_json& record) {
  if (!Enabled()) return false;
  State& state = TheState();
  std::filesystem::path path = OutboxPath();
  // A new path gets a new Outbox, whose failure count starts at zero, so its first failure is
  // logged even if the old one had gone quiet.
  if (!state.outbox || state.outbox->Path() != path) {
    state.outbox = std::make_unique<Outbox>(std::move(path));
  }
  return state.outbox->Append(record);
}

// The reference is to the live vector: a later event can move or erase its elements.
const std::vector<AnalyticsEvent>& Analytics::Events() {
  return TheState().events;
}

void Analytics::ClearRecord() {
  // The outbox path, the Outbox itself and the enabled switch stay as they are.
  TheState().events.clear();
  TheState().initialised = false;
}

}  // namespace engine
