/*
 * Keeps one client per well-formed API key in a shared map and counts connects both per client and
 * in total. SharedInstance makes or finds the client; its Connect then sends a record to the
 * analytics outbox, naming the client by number.
 */
#include "engine/sdk/attribution.h"

#include <map>
#include <memory>

#include "engine/sdk/analytics.h"
#include "engine/sdk/outbox.h"

namespace engine {
namespace {

struct State {
  std::map<std::string, std::unique_ptr<AttributionClient>, std::less<>> instances;
  int connects = 0;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void AttributionClient::Connect() {
  ++_connects;
  ++TheState().connects;
  nlohmann::ordered_json record = OutboxRecord("attribution_connect");
  record["instance"] = _number;
  record["connects"] = _connects;
  Analytics::WriteToOutbox(record);
}

bool Attribution::IsWellFormedKey(std::string_view apiKey) {
  if (apiKey.size() != kKeyLength) return false;
  for (char c : apiKey) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

AttributionClient* Attribution::SharedInstance(std::string_view apiKey) {
  if (!IsWellFormedKey(apiKey)) return nullptr;
  State& state = TheState();
  auto found = state.instances.find(apiKey);
  if (found == state.instances.end()) {
    // Entries leave the map only all together, in ResetForTests, so size plus one is unused: the
    // first key gets 1, the second 2.
    const int number = static_cast<int>(state.instances.size()) + 1;
    found = state.instances
                .emplace(std::string(apiKey),
                         std::make_unique<AttributionClient>(std::string(apiKey), number))
                .first;
  }
  return found->second.get();
}

int Attribution::ConnectCount() {
  return TheState().connects;
}

void Attribution::ResetForTests() {
  // Destroys the clients, so pointers from SharedInstance dangle afterwards.
  TheState().instances.clear();
  TheState().connects = 0;
}

}  // namespace engine
