#include "engine/platform/display_probe.h"

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <optional>

namespace engine {
namespace {

struct DisplayName {
  std::string host;  // empty or "unix": this machine's socket
  int number = 0;
};

// "[host]:N[.S]"; nullopt when it is not of that form.
std::optional<DisplayName> ParseDisplay(std::string_view display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view rest = display.substr(colon + 1);
  if (const size_t dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
  DisplayName name;
  name.host = std::string(display.substr(0, colon));
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), name.number);
  if (ec != std::errc() || end != rest.data() + rest.size() || name.number < 0) return std::nullopt;
  return name;
}

// Whether something accepts a connection at the local socket, abstract (leading NUL) or a file.
bool ConnectsLocal(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return connected;
}

bool ConnectsTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (const addrinfo* entry = found; entry && !connected; entry = entry->ai_next) {
    const int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) continue;
    // A second at most: a host that drops the packets would hold up the start otherwise.
    timeval limit{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    connected = connect(fd, entry->ai_addr, entry->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return connected;
}

}  // namespace

DisplayAnswer ProbeXDisplay(std::string_view display, const std::filesystem::path& socketDir) {
  if (display.empty()) return DisplayAnswer::NotSet;
  const std::optional<DisplayName> name = ParseDisplay(display);
  if (!name) return DisplayAnswer::NoServer;
  constexpr int kFirstTcpPort = 6000;
  if (name->host.empty() || name->host == "unix") {
    const std::string path = (socketDir / fmt::format("X{}", name->number)).string();
    return ConnectsLocal(path, true) || ConnectsLocal(path, false) ? DisplayAnswer::Answered
                                                                   : DisplayAnswer::NoServer;
  }
  return ConnectsTcp(name->host, kFirstTcpPort + name->number) ? DisplayAnswer::Answered
                                                               : DisplayAnswer::NoServer;
}

std::string NoDisplayMessage(std::string_view display, DisplayAnswer answer) {
  switch (answer) {
    case DisplayAnswer::NotSet:
      return "Cannot open the game window: there is no display (DISPLAY is not set)";
    case DisplayAnswer::NoServer:
      return fmt::format(
          "Cannot open the game window: no display answered (DISPLAY={}); is DISPLAY right?",
          display);
    case DisplayAnswer::Answered:
      return fmt::format(
          "Cannot open the game window: the display {} refused the connection; likely no X "
          "authority for it (XAUTHORITY unset or naming the wrong file, or another user's "
          "display) or a DISPLAY that is not yours",
          display);
  }
  return "Cannot open the game window";
}

}  // namespace engine
