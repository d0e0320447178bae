/*
 * Works out the data and asset folders afresh on each call, from the first source that answers: a
 * stored override, then the environment, then a fallback. Setters only fill the overrides, so
 * paths already handed out don't change. No folder is checked for existence.
 */
#include "engine/core/paths.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine {
namespace {

std::optional<std::filesystem::path>& DataOverride() {
  static std::optional<std::filesystem::path> path;
  return path;
}

std::optional<std::filesystem::path>& AssetOverride() {
  static std::optional<std::filesystem::path> path;
  return path;
}

std::filesystem::path FromEnvironment(const char* name) {
  // A variable set to an empty string counts as unset, so the next source gets its turn.
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path DataDirectory() {
  if (DataOverride()) return *DataOverride();
  if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / "washer";
  if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".local/share/washer";
  return std::filesystem::current_path() / ".washer";
}

void SetDataDirectory(std::filesystem::path directory) {
  // Even an empty path counts as an override from here on.
  DataOverride() = std::move(directory);
}

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  // The error_code overload makes a failed read return an empty path instead of throwing.
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return {};
  return executable.parent_path();
}

std::filesystem::path AssetDirectory() {
  if (AssetOverride()) return *AssetOverride();
  if (auto env = FromEnvironment("WASHER_ASSETS"); !env.empty()) return env;
  if (auto directory = ExecutableDirectory(); !directory.empty()) {
    // Purely textual: /opt/bin becomes /opt/share/washer without touching the disk.
    return (directory / kAssetsBesideExecutable).lexically_normal();
  }
  return "assets";
}

void SetAssetDirectory(std::filesystem::path directory) {
  AssetOverride() = std::move(directory);
}

}  // namespace engine
