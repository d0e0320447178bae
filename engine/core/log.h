#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// Receives every line the log writes. Sinks are called on the thread that logs.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

// The engine's one log: plain text lines at three levels, fanned out to sinks.
// With no sink installed, lines go to the console.
class Log {
 public:
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);
  // An information line for the record only: the sinks (the log file) get it, the console
  // does not. For routine chatter a player has no use for, such as each analytics event.
  static void Record(std::string_view message);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // Whether lines also go to the console (on by default; tests turn it down).
  static void SetConsoleEnabled(bool enabled);
};

// Collapses a run of identical lines (same level, same text): the first is written, the others
// are only counted, and the count is written as "... repeated N times" (at the run's level) when
// a different line comes, every kSummaryEvery repeats, and on Flush. Not thread-safe by itself.
class RepeatedLineFilter {
 public:
  using Writer = void (*)(void* target, LogLevel level, std::string_view message);
  static constexpr long kSummaryEvery = 10'000;

  void Write(LogLevel level, std::string_view message, Writer write, void* target);
  // Writes the count of a run still open.
  void Flush(Writer write, void* target);

 private:
  bool _any = false;
  LogLevel _level = LogLevel::Info;
  std::string _last;
  long _repeats = 0;
};

// Writes "warning: text" style lines to standard error (information to standard output), with
// runs of identical lines collapsed.
class ConsoleLogSink final : public LogSink {
 public:
  ~ConsoleLogSink() override;
  void Write(LogLevel level, std::string_view message) override;

 private:
  static void WriteLine(void* self, LogLevel level, std::string_view message);
  std::mutex _mutex;
  RepeatedLineFilter _repeats;
};

// Appends timestamped lines to a file, flushed line by line so a crash loses nothing. Runs of
// identical lines are collapsed. The file is capped: a line that would take it past maxBytes
// first moves it to "<name>.1" (replacing the one before), so the log never holds more than
// twice maxBytes on disk. A symbolic link in the file's place is not followed: the sink then
// writes nothing.
class FileLogSink final : public LogSink {
 public:
  static constexpr size_t kDefaultMaxBytes = 1024 * 1024;

  // Opens (creating folders as needed) or reports why not through ok().
  explicit FileLogSink(const std::filesystem::path& path, size_t maxBytes = kDefaultMaxBytes);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  [[nodiscard]] bool ok() const;
  // Why the file could not be opened, naming it; empty when ok().
  [[nodiscard]] std::string Error() const;
  void Write(LogLevel level, std::string_view message) override;

 private:
  static void WriteLine(void* self, LogLevel level, std::string_view message);
  // Opens the file for appending (truncated first with `truncate`), or sets _error.
  void OpenFile(bool truncate);
  void Rotate();

  std::filesystem::path _path;
  size_t _maxBytes;
  size_t _size = 0;  // bytes in the file now
  std::FILE* _file = nullptr;
  std::string _error;
  mutable std::mutex _mutex;
  RepeatedLineFilter _repeats;
};

struct LogLine {
  LogLevel level;
  std::string message;
  bool operator==(const LogLine&) const = default;
};

// Keeps lines in memory; tests read them back.
class MemoryLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view message) override;
  [[nodiscard]] std::vector<LogLine> Lines() const;
  [[nodiscard]] bool Contains(LogLevel level, std::string_view message) const;
  [[nodiscard]] bool ContainsSubstring(LogLevel level, std::string_view part) const;
  [[nodiscard]] size_t Count(LogLevel level) const;
  void Clear();

 private:
  mutable std::mutex _mutex;
  std::vector<LogLine> _lines;
};

// Installs a memory sink for its lifetime and keeps the console quiet meanwhile.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  MemoryLogSink& Sink() { return *_sink; }
  [[nodiscard]] std::vector<LogLine> Lines() const { return _sink->Lines(); }
  [[nodiscard]] bool Contains(LogLevel level, std::string_view message) const {
    return _sink->Contains(level, message);
  }
  [[nodiscard]] bool ContainsSubstring(LogLevel level, std::string_view part) const {
    return _sink->ContainsSubstring(level, part);
  }
  [[nodiscard]] size_t Count(LogLevel level) const { return _sink->Count(level); }

 private:
  std::shared_ptr<MemoryLogSink> _sink;
};

}  // namespace engine
