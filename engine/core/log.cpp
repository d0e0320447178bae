/*
 * Delivers log lines to the console and to the added sinks, all held in one state shared by the
 * process. The list of sinks is copied under the state's mutex and written to after its release,
 * so a sink that calls back into Log does not deadlock on that mutex. The console and file sinks
 * each guard themselves with their own mutex and pass lines through a filter that folds repeats,
 * which then calls their static WriteLine.
 */
#include "engine/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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

// Built on first use, so logging works even from the initialisers of other static objects.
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
  // The copied pointers keep each sink alive while it is written to, even if another thread
  // removes it meanwhile. Such a sink can still get this one last line.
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

// Reaches the sinks only, never the console, whether or not the console is enabled.
void Log::Record(std::string_view message) {
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    std::lock_guard lock(State().mutex);
    sinks = State().sinks;
  }
  for (auto& sink : sinks) sink->Write(LogLevel::Info, message);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(State().mutex);
  auto& sinks = State().sinks;
  // Takes out every entry for this sink, so one added twice is gone after a single call; an
  // unknown sink changes nothing.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().consoleEnabled = enabled;
}

// The first of a run of equal lines is written at once and the rest are only counted. For a, a, a,
// b the output is a, "... repeated 2 times", b. A long run gives a summary each time the count
// reaches kSummaryEvery. There is no lock here: the sinks call this with their own mutex held.
void RepeatedLineFilter::Write(LogLevel level, std::string_view message, Writer write,
                               void* target) {
  if (_any && level == _level && message == _last) {
    if (++_repeats == kSummaryEvery) Flush(write, target);
    return;
  }
  // Must come before _level changes, since the summary is written at the level of the line that
  // was repeated.
  Flush(write, target);
  _any = true;
  _level = level;
  _last.assign(message);
  write(target, level, message);
}

void RepeatedLineFilter::Flush(Writer write, void* target) {
  if (_repeats == 0) return;
  write(target, _level,
        "... repeated " + std::to_string(_repeats) + (_repeats == 1 ? " time" : " times"));
  _repeats = 0;
}

ConsoleLogSink::~ConsoleLogSink() {
  std::lock_guard lock(_mutex);
  // Without this the count of a run still open at the end would be lost.
  _repeats.Flush(&WriteLine, this);
}

void ConsoleLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(_mutex);
  _repeats.Write(level, message, &WriteLine, this);
}

void ConsoleLogSink::WriteLine(void*, LogLevel level, std::string_view message) {
  std::FILE* out = level == LogLevel::Info ? stdout : stderr;
  if (level == LogLevel::Info) {
    // A string_view need not end in a null, so its length is passed as the precision.
    std::fprintf(out, "%.*s\n", static_cast<int>(message.size()), message.data());
  } else {
    std::string_view name = LogLevelName(level);
    std::fprintf(out, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
  }
  std::fflush(out);
}

FileLogSink::FileLogSink(const std::filesystem::path& path, size_t maxBytes)
    : _path(path), _maxBytes(maxBytes) {
  std::error_code ec;
  // An error here is not reported by itself; if the directory is missing, opening the file fails
  // and sets _error.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  OpenFile(false);
  // Counts what earlier runs left in the file, so the cap holds across restarts.
  if (_file && std::fseek(_file, 0, SEEK_END) == 0) {
    long at = std::ftell(_file);
    if (at > 0) _size = static_cast<size_t>(at);
  }
}

void FileLogSink::OpenFile(bool truncate) {
  // O_NOFOLLOW: a link planted in the log's place would have the game write wherever it points.
  const int fd = ::open(
      _path.c_str(),
      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (truncate ? O_TRUNC : 0), 0644);
  if (fd >= 0) {
    _file = ::fdopen(fd, "a");
    if (_file) return;
    ::close(fd);
  }
  // ELOOP is how open reports a link when O_NOFOLLOW is set.
  _error = _path.string() + (errno == ELOOP ? std::string(" is a symbolic link, which the game "
                                                          "does not follow")
                                            : ": " + std::string(std::strerror(errno)));
}

FileLogSink::~FileLogSink() {
  std::lock_guard lock(_mutex);
  // Has to run before the file is closed, because the summary goes through WriteLine into it.
  _repeats.Flush(&WriteLine, this);
  if (_file) std::fclose(_file);
}

bool FileLogSink::ok() const {
  std::lock_guard lock(_mutex);
  return _file != nullptr;
}

std::string FileLogSink::Error() const {
  std::lock_guard lock(_mutex);
  return _file ? std::string() : _error;
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(_mutex);
  // Once the file could not be opened, lines are dropped and no new attempt is made.
  if (!_file) return;
  _repeats.Write(level, message, &WriteLine, this);
}

// Runs with _mutex already held by Write or the destructor, so it must not lock it again.
void FileLogSink::WriteLine(void* self, LogLevel level, std::string_view message) {
  auto& sink = *static_cast<FileLogSink*>(self);
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = stamp;
  line += ' ';
  line += LogLevelName(level);
  line += ": ";
  line += message;
  line += '\n';
  // With a cap of 1000 and 980 bytes written, a line of 30 rotates first and becomes the start of
  // the new file. An empty file is never rotated, so a line longer than the cap is still written
  // whole.
  if (sink._size > 0 && sink._size + line.size() > sink._maxBytes) sink.Rotate();
  // Rotate may have failed to open the new file.
  if (!sink._file) return;
  // Adds the bytes fwrite accepted, which can be fewer than the line holds.
  sink._size += std::fwrite(line.data(), 1, line.size(), sink._file);
  std::fflush(sink._file);
}

// Keeps one older file beside the current one: game.log becomes game.log.1, and the previous
// game.log.1 is lost.
void FileLogSink::Rotate() {
  std::fclose(_file);
  std::filesystem::path older = _path;
  older += ".1";
  std::error_code ec;
  std::filesystem::rename(_path, older, ec);  // replaces the older file
  // If the file could not be moved it is started again, so it stays within its cap.
  _file = nullptr;
  OpenFile(static_cast<bool>(ec));
  _size = 0;
}

// Repeats are not folded here, so Count sees each line that was written.
void MemoryLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(_mutex);
  _lines.push_back({level, std::string(message)});
}

// Returns a copy, which the caller can walk while other threads go on logging.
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

// Mutes the console but not the other sinks, so an outer capture also receives the lines of an
// inner one. Muting is a count: with two captures alive it is 2, and ending the inner one leaves
// 1, still muted.
LogCapture::LogCapture() : _sink(std::make_shared<MemoryLogSink>()) {
  // AddSink locks the state's mutex itself, so it has to be called before the lock below is taken;
  // the destructor keeps the same order.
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
