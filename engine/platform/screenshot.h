#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/result.h"

namespace engine {

// Writes RGBA rows (top row first) as a PNG file.
Result<void> WritePng(const std::filesystem::path& path, int width, int height,
                      const std::vector<uint8_t>& rgba);

}  // namespace engine
