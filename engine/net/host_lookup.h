#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace engine {

// The addresses of a host name in their usual text form ("127.0.0.1", "::1"),
// in the order the system's resolver prefers. Blocks while the resolver works.
// A name that cannot be resolved is an error that names it and the cause; a name that cannot
// be a host name (an empty label, a label over 63 or a name over 253 characters) is refused
// without asking the resolver.
Result<std::vector<std::string>> ResolveHost(std::string_view host);

}  // namespace engine
