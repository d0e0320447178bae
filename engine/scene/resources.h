#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/template.h"

namespace engine {

// Assets by name under assets/Resources/ ("PlinthSettings" is
// assets/Resources/PlinthSettings.json). A missing asset is an empty result;
// a broken one, or a name that is not an asset name (CheckAssetName), is an
// empty result and one error line naming the file or the name.
class Resources {
 public:
  // A data object with Reflect(Fields&), read from its JSON file; every
  // caller shares the one loaded copy.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view name) {
    std::pair<std::type_index, std::string> key{std::type_index(typeid(T)), std::string(name)};
    if (auto found = Cache().find(key); found != Cache().end()) {
      return std::static_pointer_cast<T>(found->second);
    }
    auto text = ReadText(name);
    if (!text) return nullptr;
    auto loaded = std::make_shared<T>();
    auto read = ReadFieldsFromJson(*text, *loaded, Templates::DisplayPath(PathOf(name)));
    if (!read) {
      Log::Error(read.error());
      return nullptr;
    }
    Cache().emplace(std::move(key), loaded);
    return loaded;
  }
  // A template under assets/Resources/, shared through the template cache.
  static std::shared_ptr<const Template> LoadTemplate(std::string_view name);

  [[nodiscard]] static std::filesystem::path PathOf(std::string_view name);
  [[nodiscard]] static bool Exists(std::string_view name);
  static void ClearCache();

 private:
  static std::optional<std::string> ReadText(std::string_view name);
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache();
};

}  // namespace engine
