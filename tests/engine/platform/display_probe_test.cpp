// Telling "no display" from "a display that refused us": the probe of DISPLAY's socket against a
// listener of the test's own, and the message for each answer.

#include "engine/platform/display_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// A Unix socket listening at <folder>/X<number>, as a display server's.
class FakeDisplayServer {
 public:
  FakeDisplayServer(const std::filesystem::path& folder, int number) {
    const std::string path = (folder / ("X" + std::to_string(number))).string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    _fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd >= 0 && (bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                     listen(_fd, 4) != 0)) {
      close(_fd);
      _fd = -1;
    }
  }
  ~FakeDisplayServer() {
    if (_fd >= 0) close(_fd);
  }
  FakeDisplayServer(const FakeDisplayServer&) = delete;
  FakeDisplayServer& operator=(const FakeDisplayServer&) = delete;
  [[nodiscard]] bool ok() const { return _fd >= 0; }

 private:
  int _fd = -1;
};

TEST(DisplayProbeTest, AListeningSocketAnswersAndAMissingOneDoesNot) {
  test::TempFolder folder;
  FakeDisplayServer server(folder.Path(), 7);
  ASSERT_TRUE(server.ok());
  struct Case {
    const char* display;
    DisplayAnswer answer;
  };
  const Case cases[] = {
      {"", DisplayAnswer::NotSet},       {":7", DisplayAnswer::Answered},
      {":7.0", DisplayAnswer::Answered}, {"unix:7", DisplayAnswer::Answered},
      {":8", DisplayAnswer::NoServer},   {":70", DisplayAnswer::NoServer},
      {"7", DisplayAnswer::NoServer},    {":", DisplayAnswer::NoServer},
      {":x", DisplayAnswer::NoServer},   {":-7", DisplayAnswer::NoServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(ProbeXDisplay(c.display, folder.Path()), c.answer);
  }
}

// Each answer gets its own message: a refusal is not "no display", and it names the likely cause.
TEST(DisplayProbeTest, EachAnswerHasItsOwnMessage) {
  const std::string notSet = NoDisplayMessage("", DisplayAnswer::NotSet);
  const std::string none = NoDisplayMessage(":9", DisplayAnswer::NoServer);
  const std::string refused = NoDisplayMessage(":9", DisplayAnswer::Answered);
  EXPECT_NE(notSet.find("DISPLAY is not set"), std::string::npos) << notSet;
  EXPECT_NE(none.find("no display answered (DISPLAY=:9)"), std::string::npos) << none;
  EXPECT_NE(refused.find("the display :9 refused the connection"), std::string::npos) << refused;
  EXPECT_NE(refused.find("XAUTHORITY"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("no display answered"), std::string::npos) << refused;
}

}  // namespace
}  // namespace engine
