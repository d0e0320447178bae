#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What a bare connection to the X display named by DISPLAY finds. SDL falls back to drawing off
// screen without saying why, and says nothing useful when the server is there but turns the
// game away, so the window asks for itself.
enum class DisplayAnswer {
  NotSet,    // DISPLAY empty or not set
  NoServer,  // nothing listens where DISPLAY points
  Answered,  // a server listens there (so if the display cannot be used, it refused us)
};

// Connects to the display's socket and closes it at once: for ":N" and "unix:N" the abstract
// socket "@<socketDir>/XN", then the file <socketDir>/XN; for "host:N" TCP port 6000+N on the
// host, given a second.
[[nodiscard]] DisplayAnswer ProbeXDisplay(
    std::string_view display, const std::filesystem::path& socketDir = "/tmp/.X11-unix");

// The error for a window that could not be opened because no display could be used: none set,
// none answering at DISPLAY, or one that answered and refused the connection (with the likely
// cause).
[[nodiscard]] std::string NoDisplayMessage(std::string_view display, DisplayAnswer answer);

}  // namespace engine
