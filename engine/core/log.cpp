#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  ConsoleLogSink console;
  int consoleMuted = 0;  // LogCaptures nest
  bool consoleEnabled = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool console = false;
  {
    std::lock_guard lock(state.mutex);
    sinks = state.sinks;
    console = state.consoleEnabled && state.consoleMuted == 0;
  }
  if (console) state.console.Write(level, message);
  for (auto& sink : sinks) sink->Write(level, message);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(State().mutex);
  auto& sinks = State().sinks;
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().consoleEnabled = enabled;
}

void ConsoleLogSink::Write(LogLevel level, std::string_view message) {
  std::FILE* out = level == LogLevel::Info ? stdout : stderr;
  if (level == LogLevel::Info) {
    std::fprintf(out, "%.*s\n", static_cast<int>(message.size()), message.data());
  } else {
    std::string_view name = LogLevelName(level);
    std::fprintf(out, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
  }
  std::fflush(out);
}

FileLogSink::FileLogSink(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  _file = std::fopen(path.c_str(), "a");
}

FileLogSink::~FileLogSink() {
  if (_file) std::fclose(_file);
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
  if (!_file) return;
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string_view name = LogLevelName(level);
  std::fprintf(_file, "%s %.*s: %.*s\n", stamp, static_cast<int>(name.size()), name.data(),
               static_cast<int>(message.size()), message.data());
  std::fflush(_file);
}

void MemoryLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(_mutex);
  _lines.push_back({level, std::string(message)});
}

std::vector<LogLine> MemoryLogSink::Lines() const {
  std::lock_guard lock(_mutex);
  return _lines;
}

bool MemoryLogSink::Contains(LogLevel level, std::string_view message) const {
  std::lock_guard lock(_mutex);
  return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& line) {
    return line.level == level && line.message == message;
  });
}

bool MemoryLogSink::ContainsSubstring(LogLevel level, std::string_view part) const {
  std::lock_guard lock(_mutex);
  return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& line) {
    return line.level == level && line.message.find(part) != std::string::npos;
  });
}

size_t MemoryLogSink::Count(LogLevel level) const {
  std::lock_guard lock(_mutex);
  return static_cast<size_t>(std::count_if(
      _lines.begin(), _lines.end(), [&](const LogLine& line) { return line.level == level; }));
}

void MemoryLogSink::Clear() {
  std::lock_guard lock(_mutex);
  _lines.clear();
}

LogCapture::LogCapture() : _sink(std::make_shared<MemoryLogSink>()) {
  Log::AddSink(_sink);
  std::lock_guard lock(State().mutex);
  ++State().consoleMuted;
}

LogCapture::~LogCapture() {
  Log::RemoveSink(_sink);
  std::lock_guard lock(State().mutex);
  --State().consoleMuted;
}

}  // namespace engine
