#include "engine/platform/screenshot.h"

#include <fmt/format.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_WINDOWS_UTF8
#include <stb/stb_image_write.h>

namespace engine {

Result<void> WritePng(const std::filesystem::path& path, int width, int height,
                      const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return Error{fmt::format("Cannot write {}: no image ({}x{})", path.string(), width, height)};
  }
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    return Error{fmt::format("Cannot write {}: the file cannot be created", path.string())};
  }
  return {};
}

}  // namespace engine
