#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace game {

// The install-attribution API key is configuration, never part of the program: the
// environment variable WASHER_ATTRIBUTION_KEY, or else the first line of the file
// "attribution_key" in the data folder (not read through a symbolic link). It must be 32
// characters of A-Z and 0-9. The error
// says what is missing or wrong and where, but never repeats the key.
inline constexpr std::string_view kAttributionKeyVariable = "WASHER_ATTRIBUTION_KEY";
inline constexpr std::string_view kAttributionKeyFile = "attribution_key";

[[nodiscard]] engine::Result<std::string> ReadAttributionKey();
// Whether a key is given at all, well formed or not: the variable set, or something in the
// file's place in the data folder. Without one, attribution being off is the normal case.
[[nodiscard]] bool AttributionKeyGiven();
[[nodiscard]] bool AttributionKeyGiven(const std::filesystem::path& folder);
// The same from a given folder instead of the data folder.
[[nodiscard]] engine::Result<std::string> ReadAttributionKey(const std::filesystem::path& folder);

}  // namespace game
