// The log: levels, the in-memory capture tests read, and the file sink.

#include "engine/core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LogCaptureTest, SeesEveryLineWithItsLevelInOrder) {
  LogCapture capture;
  Log::Info("drum loaded");
  Log::Warning("door ajar");
  Log::Error("pump failed");
  Log::Write(LogLevel::Info, "spin done");
  EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{LogLevel::Info, "drum loaded"},
                                                   {LogLevel::Warning, "door ajar"},
                                                   {LogLevel::Error, "pump failed"},
                                                   {LogLevel::Info, "spin done"}}));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "pump failed"));
  EXPECT_FALSE(capture.Contains(LogLevel::Warning, "pump failed")) << "the level counts";
  EXPECT_FALSE(capture.Contains(LogLevel::Error, "pump")) << "whole lines only";
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "pump"));
  EXPECT_EQ(capture.Count(LogLevel::Info), 2u);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
}

TEST(LogCaptureTest, NestedCapturesBothSeeLinesAndStopWhenGone) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("both");
    EXPECT_EQ(inner.Count(LogLevel::Info), 1u);
  }
  Log::Info("outer only");
  EXPECT_EQ(outer.Count(LogLevel::Info), 2u);
  outer.Sink().Clear();
  EXPECT_TRUE(outer.Lines().empty());
}

TEST(LogSinkTest, RemovedSinkHearsNothingMore) {
  LogCapture quiet;  // keeps the console out of the test output
  auto sink = std::make_shared<MemoryLogSink>();
  Log::AddSink(sink);
  Log::Warning("heard");
  Log::RemoveSink(sink);
  Log::Warning("not heard");
  EXPECT_EQ(sink->Lines(), (std::vector<LogLine>{{LogLevel::Warning, "heard"}}));
}

// A line for the record reaches every sink (the log file) at information level and never the
// console, while an ordinary line reaches both.
TEST(LogSinkTest, ARecordLineSkipsTheConsole) {
  auto sink = std::make_shared<MemoryLogSink>();
  Log::AddSink(sink);
  testing::internal::CaptureStdout();
  Log::Record("for the file");
  Log::Info("for both");
  const std::string console = testing::internal::GetCapturedStdout();
  Log::RemoveSink(sink);
  EXPECT_EQ(console, "for both\n");
  EXPECT_EQ(sink->Lines(),
            (std::vector<LogLine>{{LogLevel::Info, "for the file"}, {LogLevel::Info, "for both"}}));
}

TEST(LogLevelTest, LevelsHaveLowerCaseNames) {
  EXPECT_EQ(LogLevelName(LogLevel::Info), "info");
  EXPECT_EQ(LogLevelName(LogLevel::Warning), "warning");
  EXPECT_EQ(LogLevelName(LogLevel::Error), "error");
}

TEST(FileLogSinkTest, AppendsTimestampedLinesAcrossSinks) {
  LogCapture quiet;
  test::TempFolder folder;
  const auto path = folder / "logs/nested/washer.log";  // folders are made as needed
  {
    auto sink = std::make_shared<FileLogSink>(path);
    ASSERT_TRUE(sink->ok());
    Log::AddSink(sink);
    Log::Info("first run");
    Log::Error("door jammed");
    Log::RemoveSink(sink);
  }
  {
    FileLogSink again(path);
    ASSERT_TRUE(again.ok());
    again.Write(LogLevel::Warning, "second run");
  }
  std::vector<std::string> lines = SplitLines(test::ReadFile(path));
  ASSERT_EQ(lines.size(), 3u);
  const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z ";
  EXPECT_THAT(lines[0], ::testing::MatchesRegex(stamp + "info: first run"));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex(stamp + "error: door jammed"));
  EXPECT_THAT(lines[2], ::testing::MatchesRegex(stamp + "warning: second run"));
}

TEST(FileLogSinkTest, ReportsAFileItCannotOpenAndIgnoresWrites) {
  test::TempFolder folder;
  FileLogSink sink(folder.Path());  // a folder, not a file
  EXPECT_FALSE(sink.ok());
  EXPECT_NE(sink.Error().find(folder.Path().string() + ": "), std::string::npos) << sink.Error();
  sink.Write(LogLevel::Error, "nowhere to go");
}

// A link planted as the log would have the game write outside its folder (and make the file it
// points to): the sink refuses it and says so, naming it.
TEST(FileLogSinkTest, DoesNotFollowALinkInTheFilesPlace) {
  test::TempFolder folder;
  test::TempFolder outside;
  const auto path = folder / "washer.log";
  std::filesystem::create_symlink(outside / "target", path);
  {
    FileLogSink sink(path);
    EXPECT_FALSE(sink.ok());
    EXPECT_EQ(sink.Error(), path.string() + " is a symbolic link, which the game does not follow");
    sink.Write(LogLevel::Error, "not through the link");
  }
  EXPECT_FALSE(std::filesystem::exists(outside / "target"));
  EXPECT_TRUE(std::filesystem::is_symlink(path));

  test::WriteFile(outside / "target", "kept\n");
  {
    FileLogSink sink(path);
    EXPECT_FALSE(sink.ok());
    sink.Write(LogLevel::Error, "not through the link");
  }
  EXPECT_EQ(test::ReadFile(outside / "target"), "kept\n");
}

// The text after the timestamp of each line of a log file.
std::vector<std::string> Messages(const std::filesystem::path& path) {
  std::vector<std::string> messages;
  for (const std::string& line : SplitLines(test::ReadFile(path))) {
    messages.push_back(line.substr(line.find(' ') + 1));
  }
  return messages;
}

TEST(RepeatedLineFilterTest, ARunOfIdenticalLinesIsWrittenOnceAndCounted) {
  struct Case {
    const char* name;
    std::vector<LogLine> in;
    std::vector<LogLine> out;  // after a final Flush
  };
  const LogLine a{LogLevel::Error, "Cannot resolve host"};
  const LogLine b{LogLevel::Info, "spin done"};
  const Case cases[] = {
      {"no repeats", {a, b, a}, {a, b, a}},
      {"a run then another line", {a, a, a, b}, {a, {LogLevel::Error, "... repeated 2 times"}, b}},
      {"a run still open is counted on flush",
       {b, a, a},
       {b, a, {LogLevel::Error, "... repeated 1 time"}}},
      {"the level is part of the line",
       {a, {LogLevel::Warning, a.message}, a},
       {a, {LogLevel::Warning, a.message}, a}},
  };
  for (const Case& c : cases) {
    std::vector<LogLine> out;
    auto write = [](void* target, LogLevel level, std::string_view message) {
      static_cast<std::vector<LogLine>*>(target)->push_back({level, std::string(message)});
    };
    RepeatedLineFilter filter;
    for (const LogLine& line : c.in) filter.Write(line.level, line.message, write, &out);
    filter.Flush(write, &out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(RepeatedLineFilterTest, ALongRunIsCountedEveryFewThousandLines) {
  std::vector<std::string> out;
  auto write = [](void* target, LogLevel, std::string_view message) {
    static_cast<std::vector<std::string>*>(target)->emplace_back(message);
  };
  RepeatedLineFilter filter;
  for (long i = 0; i < 2 * RepeatedLineFilter::kSummaryEvery + 6; ++i) {
    filter.Write(LogLevel::Error, "offline", write, &out);
  }
  filter.Flush(write, &out);
  const std::string every =
      "... repeated " + std::to_string(RepeatedLineFilter::kSummaryEvery) + " times";
  EXPECT_EQ(out, (std::vector<std::string>{"offline", every, every, "... repeated 5 times"}));
}

TEST(FileLogSinkTest, CollapsesRepeatedLinesAndCountsThemWhenTheRunEnds) {
  test::TempFolder folder;
  const auto path = folder / "washer.log";
  {
    FileLogSink sink(path);
    for (int i = 0; i < 1000; ++i) sink.Write(LogLevel::Error, "Cannot resolve host");
    sink.Write(LogLevel::Info, "online");
    for (int i = 0; i < 3; ++i) sink.Write(LogLevel::Warning, "slow frame");
  }  // the open run is counted when the sink closes
  EXPECT_EQ(Messages(path),
            (std::vector<std::string>{"error: Cannot resolve host", "error: ... repeated 999 times",
                                      "info: online", "warning: slow frame",
                                      "warning: ... repeated 2 times"}));
}

TEST(FileLogSinkTest, IsCappedByMovingTheFullFileToASingleOlderOne) {
  test::TempFolder folder;
  const auto path = folder / "washer.log";
  const auto older = folder / "washer.log.1";
  constexpr size_t kCap = 400;
  constexpr int kLines = 60;  // about 40 bytes each: several files' worth
  {
    FileLogSink sink(path, kCap);
    for (int i = 0; i < kLines; ++i) sink.Write(LogLevel::Info, "line " + std::to_string(i));
  }
  EXPECT_LE(std::filesystem::file_size(path), kCap);
  EXPECT_LE(std::filesystem::file_size(older), kCap);
  EXPECT_FALSE(std::filesystem::exists(folder / "washer.log.2"));
  // The newest lines are in the file, the ones just before in the older one, none lost between.
  std::vector<std::string> kept = Messages(older);
  std::vector<std::string> current = Messages(path);
  kept.insert(kept.end(), current.begin(), current.end());
  ASSERT_FALSE(kept.empty());
  const int first = kLines - static_cast<int>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i], "info: line " + std::to_string(first + static_cast<int>(i)));
  }
  EXPECT_GT(current.size(), 0u);

  // A file already past the cap when opened is moved aside at the first line.
  {
    FileLogSink sink(path, 20);
    sink.Write(LogLevel::Info, "after a restart");
  }
  EXPECT_EQ(Messages(path), (std::vector<std::string>{"info: after a restart"}));
  EXPECT_EQ(Messages(older), current);
}

}  // namespace
}  // namespace engine
