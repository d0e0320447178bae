#pragma once

#include <string>
#include <string_view>

#include "engine/scene/fields.h"

namespace engine {

// The host whose answers say the internet is reachable: a large public web
// service that answers pings and web requests. Content may name another.
inline constexpr std::string_view kDefaultProbeHost = "google.com";
// The port a ping falls back to when the system allows no ICMP sockets.
inline constexpr int kDefaultProbePort = 80;

// What a reachability probe aims at; stored in settings assets.
struct ReachabilitySettings {
  std::string probeHost = std::string(kDefaultProbeHost);
  int probePort = kDefaultProbePort;

  void Reflect(Fields& f) {
    f("probeHost", probeHost);
    f("probePort", probePort);
  }
};

}  // namespace engine
