// The outbox file: records read back in order, torn lines skipped and sealed off, the size cap,
// and a writer killed at random moments never leaving a file the next read stumbles on.

#include "engine/sdk/outbox.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/sdk/analytics.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The padding runs through 0, 10, ... 60 characters with n % 7 (n = 13 gives 60), so lines differ
// in length and cuts or drops do not fall at regular offsets. n must not be negative: the
// remainder would become a huge size.
Json Numbered(int n) {
  Json record = OutboxRecord("test");
  record["n"] = n;
  record["padding"] = std::string(static_cast<size_t>(n % 7) * 10, 'x');
  return record;
}

// Adds bytes behind the outbox's back, with no newline of its own. The temporary stream closes at
// the end of the statement, so the text is in the file before the next Append or Read.
void WriteRaw(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(OutboxTest, RecordsReadBackInOrderWithTimeAndKind) {
  test::TempFolder folder;
  // The test does not create "sub", so appending has to work without the folder being there first.
  Outbox outbox(folder / "sub" / "outbox.jsonl");
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(outbox.Append(Numbered(n)));
  Outbox::Contents contents = Outbox::Read(outbox.Path());
  EXPECT_EQ(contents.skipped, 0u);
  ASSERT_EQ(contents.records.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(contents.records[n]["n"], n);
    EXPECT_EQ(contents.records[n]["kind"], "test");
    const std::string time = contents.records[n]["time"];
    EXPECT_EQ(time.size(), 24u) << time;  // 2026-12-24T20:08:56.274Z
    EXPECT_EQ(time.back(), 'Z');
  }
  std::ifstream in(outbox.Path());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "one line per record:\n" << text;
  // A file that does not exist reads as an empty outbox.
  EXPECT_TRUE(Outbox::Read(folder / "missing.jsonl").records.empty());
}

TEST(OutboxTest, BrokenLinesAreSkippedAndATornTailCannotSwallowTheNextRecord) {
  test::TempFolder folder;
  const fs::path path = folder / "outbox.jsonl";
  Outbox outbox(path);
  ASSERT_TRUE(outbox.Append(Numbered(1)));
  // Two finished lines of different kinds: one is not JSON at all, the other is valid JSON but an
  // array instead of an object. Both must count as skipped.
  WriteRaw(path, "not json\n[1, 2]\n");
  ASSERT_TRUE(outbox.Append(Numbered(2)));
  WriteRaw(path, R"({"time": "2026-12-24T20:0)");  // cut off mid-line

  Outbox::Contents torn = Outbox::Read(path);
  EXPECT_EQ(torn.records.size(), 2u);
  EXPECT_EQ(torn.skipped, 3u) << "two bad lines and the torn tail";

  // The tail has no newline, so this record would be glued to it and lost with it unless the
  // append first ends that line.
  ASSERT_TRUE(outbox.Append(Numbered(3)));
  Outbox::Contents sealed = Outbox::Read(path);
  ASSERT_EQ(sealed.records.size(), 3u);
  EXPECT_EQ(sealed.records[2]["n"], 3);
  EXPECT_EQ(sealed.skipped, 3u) << "the torn tail is now a bad line of its own";
}

TEST(OutboxTest, PastItsLimitTheOldestLinesGo) {
  test::TempFolder folder;
  const fs::path path = folder / "outbox.jsonl";
  // The padding of the 200 records alone comes to 5940 bytes, about three times the limit, so
  // lines must be dropped more than once.
  constexpr size_t kLimit = 2000;
  Outbox outbox(path, kLimit);
  for (int n = 0; n < 200; ++n) {
    ASSERT_TRUE(outbox.Append(Numbered(n)));
    ASSERT_LE(fs::file_size(path), kLimit) << "after record " << n;
  }
  Outbox::Contents contents = Outbox::Read(path);
  EXPECT_EQ(contents.skipped, 0u);
  ASSERT_FALSE(contents.records.empty());
  EXPECT_EQ(contents.records.back()["n"], 199) << "the newest stays";
  EXPECT_GT(contents.records.front()["n"].get<int>(), 0) << "the oldest went";
  for (size_t i = 1; i < contents.records.size(); ++i) {
    EXPECT_EQ(contents.records[i]["n"].get<int>(), contents.records[i - 1]["n"].get<int>() + 1)
        << "what is kept is the newest run, without gaps";
  }
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

// A disk that refuses the outbox (here a file stands where its folder should be) costs one error
// line, not one per event, and the count of failures is told once appends work again.
TEST(OutboxTest, AnOutboxThatCannotBeWrittenSaysSoOnceAndCountsTheRest) {
  test::TempFolder folder;
  LogCapture log;
  test::WriteFile(folder / "data", "a file, not a folder");
  const fs::path path = folder / "data" / "outbox.jsonl";
  Analytics::SetOutboxPath(path);
  for (int i = 0; i < 5; ++i) Analytics::CustomEvent("game_start");
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  const std::string line = log.Lines().back().message;
  EXPECT_NE(line.find(path.string()), std::string::npos) << line;

  fs::remove(folder / "data");
  Analytics::CustomEvent("game_start");
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, "after 5 failed appends"));
  EXPECT_EQ(Outbox::Read(path).records.size(), 1u);
  Analytics::SetOutboxPath({});
  Analytics::ClearRecord();
}

// Links planted as the outbox or as its temporary file would have the game write (and make files)
// wherever they point: neither is followed, and the outbox says so once.
// Analytics switched off, by the setting or by WASHER_ANALYTICS, appends nothing at all: no
// event, no connect record, not even an empty file. Switched on again, records go out as before.
TEST(OutboxTest, AnalyticsSwitchedOffAppendsNothing) {
  struct Case {
    const char* what;
    bool enabled;
    const char* variable;  // nullptr: not set
    bool written;
  };
  const Case cases[] = {
      {"on by default", true, nullptr, true},
      {"the setting off", false, nullptr, false},
      {"the variable off", true, "off", false},
      {"the variable OFF", true, "OFF", false},
      {"the variable 0", true, "0", false},
      {"the variable wins over the setting", true, "false", false},
      {"the variable on leaves the setting", false, "on", false},
      {"the variable on", true, "on", true},
  };
  const std::string variable(Analytics::kSwitchVariable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const fs::path path = folder / "outbox.jsonl";
    Analytics::SetOutboxPath(path);
    Analytics::SetEnabled(c.enabled);
    if (c.variable) {
      setenv(variable.c_str(), c.variable, 1);
    } else {
      unsetenv(variable.c_str());
    }
    Analytics::CustomEvent("game_start");
    Analytics::ProgressionEvent(ProgressionStatus::Start, "level_1");
    EXPECT_EQ(Analytics::WriteToOutbox(OutboxRecord("attribution_connect")), c.written);
    EXPECT_EQ(Analytics::Enabled(), c.written);
    if (c.written) {
      EXPECT_EQ(Outbox::Read(path).records.size(), 3u);
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
  unsetenv(variable.c_str());
  Analytics::SetEnabled(true);
  Analytics::SetOutboxPath({});
  Analytics::ClearRecord();
}

TEST(OutboxTest, ALinkInTheOutboxsPlaceIsNotFollowed) {
  test::TempFolder folder;
  test::TempFolder outside;
  LogCapture log;
  const fs::path path = folder / "outbox.jsonl";
  fs::create_symlink(outside / "dangling", path);
  Outbox outbox(path, 2000);
  EXPECT_FALSE(outbox.Append(Numbered(1)));
  EXPECT_FALSE(outbox.Append(Numbered(2)));
  EXPECT_FALSE(fs::exists(outside / "dangling"));
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_NE(log.Lines().back().message.find(path.string() + " is a symbolic link"),
            std::string::npos)
      << log.Lines().back().message;

  // The temporary file the oldest lines are dropped through.
  fs::remove(path);
  test::WriteFile(outside / "kept", "kept\n");
  fs::create_symlink(outside / "kept", path.string() + ".tmp");
  for (int n = 0; n < 100; ++n) outbox.Append(Numbered(n));
  EXPECT_EQ(test::ReadFile(outside / "kept"), "kept\n");
  EXPECT_LE(fs::file_size(path), 2000u);
  EXPECT_FALSE(fs::exists(path.string() + ".tmp")) << "the link went, not what it points to";
}

// The child: appends records start, start + 1, ... and reports each number on `out` once its
// Append has returned. Never returns.
[[noreturn]] void AppendForever(const fs::path& path, int start, int out) {
  Outbox outbox(path, 4096);  // small, so kills also land while old lines are dropped
  for (int n = start;; ++n) {
    // _exit skips the exit handlers and stream buffers inherited through the fork. Either code
    // also makes WIFSIGNALED false in the parent, which reports it as a writer that stopped by
    // itself.
    if (!outbox.Append(Numbered(n))) _exit(3);
    // Reported only after Append has returned, so each number the parent reads stands for a
    // finished append. A kill between the two calls leaves a record in the file that was never
    // reported.
    if (write(out, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

// Gives false after five seconds without a report, so a stuck writer cannot hang the test, and
// also at the end of the pipe, where read returns 0.
bool ReadReported(int in, int& n) {
  pollfd poller{in, POLLIN, 0};
  if (poll(&poller, 1, 5000) <= 0) return false;
  return read(in, &n, sizeof n) == static_cast<ssize_t>(sizeof n);
}

TEST(OutboxTest, AWriterKilledAtRandomMomentsLeavesAReadableOutbox) {
  constexpr int kKills = 40;
  test::TempFolder folder;
  const fs::path path = folder / "outbox.jsonl";
  LogCapture log;
  // The fixed seed repeats the same counts and delays in each run; where exactly the kill lands
  // still depends on scheduling.
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> appendsBeforeKill(0, 60);
  std::uniform_int_distribution<int> delayMicroseconds(0, 2000);
  int lastFinished = -1;
  int nextStart = 0;  // after the newest record in the file, reported or not
  // The counter hides the system call of the same name, which is why the call below is written
  // ::kill.
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill #" + std::to_string(kill));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ends[0]);
      // Leaves only through _exit or a signal, so the child never reaches the parent's checks or
      // destroys its copies of the folder and the log capture.
      AppendForever(path, nextStart, ends[1]);
    }
    // With this end left open in the parent, the draining loop below would never see the end of
    // the pipe and would wait out its timeout instead.
    close(ends[1]);
    const int wanted = appendsBeforeKill(random);
    for (int seen = 0, n = 0; seen < wanted && ReadReported(ends[0], n); ++seen) lastFinished = n;
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped it can neither write to the file nor hold the pipe open, so the
    // reads below see a final state.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    for (int n = 0; ReadReported(ends[0], n);) lastFinished = n;  // reports still in the pipe
    close(ends[0]);

    Outbox::Contents contents = Outbox::Read(path);
    EXPECT_LE(contents.skipped, static_cast<size_t>(kill + 1)) << "at most a torn line per kill";
    if (lastFinished < 0) continue;
    ASSERT_FALSE(contents.records.empty());
    // The first record may have any number, since older lines may have been dropped; the check for
    // gaps begins with the second.
    int previous = -1;
    bool sawLast = false;
    for (const Json& record : contents.records) {
      ASSERT_TRUE(record.contains("n")) << record.dump();
      const int n = record["n"];
      // Dropping keeps the newest run, and each writer goes on after the newest record: so a gap
      // means a record that was written got lost.
      if (previous >= 0) {
        EXPECT_EQ(n, previous + 1);
      }
      previous = n;
      sawLast = sawLast || n == lastFinished;
    }
    EXPECT_TRUE(sawLast) << "a finished append is never lost: " << lastFinished;
    nextStart = previous + 1;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
