#pragma once

// Network: host-name lookup, pings, and where a reachability probe aims.
#include "engine/net/host_lookup.h"
#include "engine/net/net_settings.h"
#include "engine/net/ping.h"
