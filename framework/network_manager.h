#pragma once

#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/net/net_settings.h"
#include "framework/single_instance.h"

namespace Plinth {

// Tells whether the internet is reachable: for its whole life it resolves the probe host of
// the settings, pings its first address, records whether the answer came in time and waits a
// second of game time before the next probe. It keeps its node alive across scene loads.
class NetworkManager final : public engine::Component, public SingleInstance<NetworkManager> {
 public:
  // A ping still unanswered after this long counts as failed.
  static constexpr int kPingTimeLimitMilliseconds = 4999;
  // Seconds of scaled game time between probes.
  static constexpr float kProbeInterval = 1.0f;

  // The last probe's result; false until a probe succeeds.
  [[nodiscard]] bool HasConnection() const { return _hasConnection; }
  // Fired with the new value whenever HasConnection changes.
  engine::Event<bool> OnChangeInternetAvailability;

  // The probe this service uses (taken from the settings when it is created).
  [[nodiscard]] const engine::ReachabilitySettings& Probe() const { return _probe; }
  // Points the probes from the next one on elsewhere (tools and tests).
  void SetProbe(engine::ReachabilitySettings probe) { _probe = std::move(probe); }

  // Offline is a normal way to play, so a failed lookup is one information line, not an error:
  // the first failure is logged, and the next one only after a connection was made in between.
  // Failures not logged are counted here until then.
  [[nodiscard]] int LookupErrorRepeats() const { return _lookupErrorRepeats; }

  void Awake() override;

 private:
  void SetHasConnection(bool value);
  void ReportLookup(const std::string* error);  // nullptr: the lookup worked
  engine::Routine ProbeCycle();

  bool _hasConnection = false;
  engine::ReachabilitySettings _probe;
  bool _lookupFailureLogged = false;  // since the last connection
  int _lookupErrorRepeats = 0;
};

}  // namespace Plinth
