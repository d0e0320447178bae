/*
 * Finds the install-attribution key and checks its form, taking a non-empty environment variable
 * before the file. The overloads without a folder pass on engine::DataDirectory().
 * AttributionKeyGiven looks in the same order but only for presence, which lets a caller tell an
 * absent key from an unusable one after ReadAttributionKey fails.
 */
#include "game/analytics/attribution_key.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/paths.h"
#include "engine/sdk/attribution.h"

namespace game {
namespace {

// Inner spaces stay: " AB C\r\n" has its first kept character at 1 and its last at 4, so 4 - 1 + 1
// = 4 characters remain, "AB C".
std::string Trimmed(std::string text) {
  const char* space = " \t\r\n";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

engine::Result<std::string> ReadAttributionKey() {
  return ReadAttributionKey(engine::DataDirectory());
}

bool AttributionKeyGiven() {
  return AttributionKeyGiven(engine::DataDirectory());
}

bool AttributionKeyGiven(const std::filesystem::path& folder) {
  if (const char* variable = std::getenv(std::string(kAttributionKeyVariable).c_str());
      variable && *variable) {
    return true;
  }
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link counts as given even if its target is
  // gone.
  return std::filesystem::exists(std::filesystem::symlink_status(folder / kAttributionKeyFile, ec));
}

engine::Result<std::string> ReadAttributionKey(const std::filesystem::path& folder) {
  std::string key;
  std::string source;
  if (const char* variable = std::getenv(std::string(kAttributionKeyVariable).c_str());
      variable && *variable) {
    // A variable of spaces alone still wins over the file; it trims to nothing and fails the form
    // check below.
    key = Trimmed(variable);
    source = fmt::format("the environment variable {}", kAttributionKeyVariable);
  } else {
    const std::filesystem::path file = folder / kAttributionKeyFile;
    // A link there would have the game read (and quote the length of) a file of someone else's.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
      return engine::Error{fmt::format(
          "the install-attribution key file {} is a symbolic link, which the game does not "
          "follow; attribution is off",
          file.string())};
    }
    std::ifstream in(file);
    if (!in) {
      return engine::Error{fmt::format(
          "no install-attribution key is configured (set {} or write it to {}); attribution is "
          "off",
          kAttributionKeyVariable, file.string())};
    }
    // An empty file leaves the key empty, which is reported as malformed, not as unconfigured.
    std::getline(in, key);
    key = Trimmed(key);
    source = file.string();
  }
  if (!engine::Attribution::IsWellFormedKey(key)) {
    return engine::Error{fmt::format(
        "the install-attribution key in {} is malformed ({} characters of A-Z and 0-9 expected); "
        "attribution is off",
        source, engine::Attribution::kKeyLength)};
  }
  return key;
}

}  // namespace game
