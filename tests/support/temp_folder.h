#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace engine::test {

// Tells this process's temporary folders from those of the test processes running beside it.
// (Every WebAssembly process has the same pid: there a random number does it.)
inline const std::string& ProcessTag() {
#ifdef __EMSCRIPTEN__
  static const std::string tag = std::to_string(std::random_device{}());
#else
  static const std::string tag = std::to_string(::getpid());
#endif
  return tag;
}

// A new empty folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("washer-test-" + ProcessTag() + "-" + std::to_string(counter++));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return _path / name;
  }

 private:
  std::filesystem::path _path;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::test
