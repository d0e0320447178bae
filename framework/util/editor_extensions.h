#pragma once

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <string_view>

#include "engine/core/result.h"
#include "engine/scene/resources.h"
#include "framework/util/type_utility.h"

namespace Plinth {

class EditorExtensions {
 public:
  // The settings asset of type T named resourcesPath in the application's resources, or, when
  // there is none (or it cannot be read), a new T with its defaults that lives in memory only.
  // assetPath is where an editing tool would store a new asset; the running game ignores it.
  template <class T>
  static engine::Result<std::shared_ptr<T>> LoadOrCreateSettingsAsset(
      std::string_view assetPath, std::string_view resourcesPath) {
    (void)assetPath;
    if (std::shared_ptr<T> loaded = engine::Resources::Load<T>(resourcesPath)) return loaded;
    try {
      return std::make_shared<T>();
    } catch (const std::exception&) {
      return engine::Error{fmt::format("Resources object of type '{}' doesn't exist at path '{}'",
                                       TypeUtility::SimpleNameOf<T>(), resourcesPath)};
    }
  }
};

}  // namespace Plinth
