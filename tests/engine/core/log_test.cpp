// The log: levels, the in-memory capture tests read, and the file sink.

#include "engine/core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  sink.Write(LogLevel::Error, "nowhere to go");
}

}  // namespace
}  // namespace engine
