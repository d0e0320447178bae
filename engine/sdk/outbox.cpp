#include "engine/sdk/outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Writes all of text at the fd's position, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool EndsWithNewline(int fd, off_t size) {
  char last = '\n';
  // An empty file needs no separator. A failed read counts as a missing newline; at worst that
  // adds a blank line, which Read passes over.
  return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

// A file that cannot be opened reads as empty text, so Read then returns no records.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Failure(const std::filesystem::path& path, std::string_view what) {
  if (errno == ELOOP) {
    return path.string() + " is a symbolic link, which the game does not follow";
  }
  return "cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

Outbox::Outbox(std::filesystem::path path, size_t limit) : _path(std::move(path)), _limit(limit) {}

bool Outbox::Append(const nlohmann::ordered_json& record) {
  std::string failure;
  if (Write(record, failure)) {
    if (_failures > 0) {
      Log::Info("Outbox: " + _path.string() + " can be written again, after " +
                std::to_string(_failures) +
                (_failures == 1 ? " failed append" : " failed appends"));
      _failures = 0;
    }
    return true;
  }
  if (_failures++ == 0) {
    Log::Error("Outbox: " + failure + "; further failures are not logged until it works again");
  }
  return false;
}

bool Outbox::Write(const nlohmann::ordered_json& record, std::string& failure) {
  std::error_code ec;
  if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
  // O_NOFOLLOW: a link planted in the outbox's place would have the game write wherever it
  // points.
  int fd = ::open(_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    failure = Failure(_path, "open");
    return false;
  }
  struct stat info {};
  off_t size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
  // A torn last line gets its own line ending, so it cannot swallow this record.
  std::string line = EndsWithNewline(fd, size) ? "" : "\n";
  line += record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';
  const bool written = WriteAll(fd, line);
  if (!written) failure = Failure(_path, "write to");
  ::close(fd);
  if (written && static_cast<size_t>(size) + line.size() > _limit) return DropOldest(failure);
  return written;
}

bool Outbox::DropOldest(std::string& failure) {
  const std::string text = ReadWhole(_path);
  const size_t keep = _limit / 2;
  // Walk back over whole lines (a torn tail is left out) while they fit.
  const size_t end = text.rfind('\n');
  if (end == std::string::npos) return true;
  size_t begin = end + 1;
  while (begin > 0) {
    const size_t lineEnd = begin - 1;  // the '\n' that ends the line before `begin`
    const size_t previous = lineEnd == 0 ? std::string::npos : text.rfind('\n', lineEnd - 1);
    const size_t start = previous == std::string::npos ? 0 : previous + 1;
    if (end + 1 - start > keep) break;
    begin = start;
  }
  const std::filesystem::path temporary = _path.string() + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    failure = Failure(temporary, "open");
    ::unlink(temporary.c_str());  // a link left there, never what it points to
    return false;
  }
  const bool written =
      WriteAll(fd, std::string_view(text).substr(begin, end + 1 - begin)) && ::fsync(fd) == 0;
  ::close(fd);
  // The rename swaps the whole file at once: a kill meanwhile leaves the old file complete.
  if (!written || ::rename(temporary.c_str(), _path.c_str()) != 0) {
    failure = Failure(_path, "shorten");
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

Outbox::Contents Outbox::Read(const std::filesystem::path& path) {
  Contents contents;
  const std::string text = ReadWhole(path);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {  // a last line without its ending was cut short
      ++contents.skipped;
      break;
    }
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    // Without exceptions, bad text gives a discarded value, which is not an object and so counts
    // as skipped, as does valid JSON of another type.
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(line, nullptr, false);
    if (record.is_object()) {
      contents.records.push_back(std::move(record));
    } else {
      ++contents.skipped;
    }
  }
  return contents;
}

nlohmann::ordered_json OutboxRecord(std::string_view kind) {
  using namespace std::chrono;
  // One clock reading supplies both parts, so they cannot disagree: 61500 ms after the epoch gives
  // second 61 and millisecond 500.
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[64];
  const auto millis = static_cast<int>(now.time_since_epoch().count() % 1000);
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return nlohmann::ordered_json{{"time", text}, {"kind", kind}};
}

}  // namespace engine
