/*
 * Finds JSON assets by name, reads their text for the Load template and holds the cache of loaded
 * objects. Templates take another path, through Templates::Load, and aren't kept in this cache.
 */
#include "engine/scene/resources.h"

#include <fmt/format.h>

#include "engine/core/paths.h"
#include "engine/scene/asset_name.h"

namespace engine {

std::filesystem::path Resources::PathOf(std::string_view name) {
  std::filesystem::path path = AssetDirectory() / "Resources" / std::filesystem::path(name);
  // Appends to the file name as it stands: "v1.2" becomes "v1.2.json", where replace_extension
  // would give "v1.json".
  path += ".json";
  return path;
}

bool Resources::Exists(std::string_view name) {
  if (!CheckAssetName(name)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> Resources::ReadText(std::string_view name) {
  if (auto named = CheckAssetName(name); !named) {
    Log::Error(fmt::format("Resources: {}: {}", Quote(name), named.error()));
    return std::nullopt;
  }
  std::filesystem::path path = PathOf(name);
  std::ifstream file(path, std::ios::binary);
  // A file that can't be opened counts as missing, so nothing is logged.
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    Log::Error(Templates::DisplayPath(path) + ": cannot be read");
    return std::nullopt;
  }
  return text.str();
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view name) {
  if (auto named = CheckAssetName(name); !named) {
    Log::Error(fmt::format("Resources: {}: {}", Quote(name), named.error()));
    return nullptr;
  }
  // Returns quietly for a missing file, which keeps the error log below for templates that exist
  // but fail to load.
  if (!Exists(name)) return nullptr;
  auto loaded = Templates::Load(std::string("Resources/") + std::string(name));
  if (!loaded) {
    Log::Error(loaded.error());
    return nullptr;
  }
  return loaded.value();
}

// The type is part of the key, so one name loaded as two types gives two entries, and the static
// cast in Load gets the type that was stored.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Resources::Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
  return cache;
}

void Resources::ClearCache() {
  Cache().clear();
}

}  // namespace engine
