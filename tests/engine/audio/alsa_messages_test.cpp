// The ALSA library's messages go to the log file, not to the console.

#include "engine/audio/detail/alsa_messages.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Asking the library for a device it has never heard of makes it report one message, the same
// way it reports a missing sound card; the test needs neither a card nor its absence.
TEST(AlsaMessagesTest, TheLibrarysMessagesGoToTheLogNotToTheConsole) {
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) GTEST_SKIP() << "no ALSA library here";
  using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
  auto open = reinterpret_cast<PcmOpen>(dlsym(library, "snd_pcm_open"));
  ASSERT_NE(open, nullptr);

  ASSERT_TRUE(RouteAlsaMessagesToLog());
  EXPECT_TRUE(RouteAlsaMessagesToLog()) << "a second call keeps it so";
  LogCapture log;
  testing::internal::CaptureStderr();
  void* pcm = nullptr;
  EXPECT_LT(open(&pcm, "washer_no_such_device", 0, 0), 0);
  const std::string console = testing::internal::GetCapturedStderr();
  dlclose(library);

  EXPECT_EQ(console, "");
  const std::vector<LogLine> lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().level, LogLevel::Info);
  const std::string& line = lines.front().message;
  EXPECT_EQ(line.rfind("ALSA lib ", 0), 0u) << line;
  EXPECT_NE(line.find("washer_no_such_device"), std::string::npos) << line;
}

TEST(AlsaMessagesTest, ALineReadsAsTheLibrarysOwn) {
  EXPECT_EQ(AlsaMessageLine("confmisc.c", 855, "parse_card", 0, "cannot find card '0'"),
            "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'");
  EXPECT_EQ(AlsaMessageLine("conf.c", 5180, "_snd_config_evaluate", -2, "function failed"),
            "ALSA lib conf.c:5180:(_snd_config_evaluate) function failed: No such file or "
            "directory");
}

}  // namespace
}  // namespace engine
