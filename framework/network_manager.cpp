#include "framework/network_manager.h"

#include <cstdlib>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/net/host_lookup.h"
#include "engine/net/ping.h"
#include "engine/scene/component_registry.h"
#include "framework/plinth_settings.h"

ENGINE_REGISTER_COMPONENT(Plinth::NetworkManager)

namespace Plinth {
void NetworkManager::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  if (std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance())
    _probe = settings->reachability;
  // Tests and headless runs point the probe at this machine, so nothing leaves it.
  if (const char* host = std::getenv("WASHER_PROBE_HOST"); host && *host) _probe.probeHost = host;
  StartRoutine(ProbeCycle());
}

void NetworkManager::ReportLookup(const std::string* error) {
  if (!error) return;
  if (_lookupFailureLogged) {
    ++_lookupErrorRepeats;
    return;
  }
  _lookupFailureLogged = true;
  engine::Log::Info(*error);
}

void NetworkManager::SetHasConnection(bool value) {
  if (value == _hasConnection) return;
  _hasConnection = value;
  if (value) {
    _lookupFailureLogged = false;
    _lookupErrorRepeats = 0;
  }
  OnChangeInternetAvailability.Fire(value);
}

engine::Routine NetworkManager::ProbeCycle() {
#ifdef __EMSCRIPTEN__
  // A page can neither look names up nor ping: the browser's own view stands in. navigator.onLine
  // follows its online and offline events; read once a probe interval, as a probe would be.
  // (The probe below is never reached there.)
  while (true) {
    SetHasConnection(
        EM_ASM_INT({ return typeof navigator == 'object' && navigator.onLine ? 1 : 0; }) != 0);
    co_await engine::Seconds(kProbeInterval);
  }
#endif
  while (true) {
    engine::Result<std::vector<std::string>> addresses = engine::ResolveHost(_probe.probeHost);
    ReportLookup(addresses ? nullptr : &addresses.error());
    if (!addresses || addresses.value().empty()) {
      SetHasConnection(false);
    } else {
      // Released when this scope ends, also when the routine is stopped while it waits.
      auto ping = std::make_unique<engine::Ping>(
          addresses.value().front(),
          engine::PingOptions{engine::PingMethod::Auto, _probe.probePort});
      engine::Ping* pending = ping.get();
      // A ping that has failed for good (refused, unreachable) will not answer later either.
      co_await engine::Until([pending] {
        return pending->Status() != engine::PingStatus::Pending ||
               pending->ElapsedMilliseconds() > kPingTimeLimitMilliseconds;
      });
      SetHasConnection(ping->IsDone());
      ping->Release();
    }
    co_await engine::Seconds(kProbeInterval);
  }
}

}  // namespace Plinth
