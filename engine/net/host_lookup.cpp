#include "engine/net/host_lookup.h"

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Why `host` cannot be a name in the domain name system, or empty when it can be. Such a name
// is refused here, before the resolver would send a query for it.
std::string_view NotAHostName(std::string_view host) {
  constexpr size_t kMaxName = 253;
  constexpr size_t kMaxLabel = 63;
  if (host.back() == '.') host.remove_suffix(1);  // a fully qualified name
  if (host.size() > kMaxName) return "the name is longer than 253 characters";
  for (size_t start = 0;;) {
    const size_t end = std::min(host.find('.', start), host.size());
    if (end == start) return "the name has an empty label";
    if (end - start > kMaxLabel) return "a label is longer than 63 characters";
    if (end == host.size()) return {};
    start = end + 1;
  }
}

}  // namespace

Result<std::vector<std::string>> ResolveHost(std::string_view host) {
  if (host.empty()) return Error{"Cannot resolve an empty host name"};
  const std::string name(host);
  if (std::string_view why = NotAHostName(host); !why.empty())
    return Error{fmt::format("Cannot resolve host \"{}\": {}", name, why)};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  int code = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (code != 0) {
    std::string why = code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
    return Error{fmt::format("Cannot resolve host \"{}\": {}", name, why)};
  }
  std::vector<std::string> addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    char text[NI_MAXHOST] = {};
    if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
      continue;
    }
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
      addresses.emplace_back(text);
    }
  }
  freeaddrinfo(found);
  return addresses;
}

}  // namespace engine
