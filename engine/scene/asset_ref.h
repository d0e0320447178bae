#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/result.h"

namespace engine {

// How content names one kind of shared asset. Specialised beside the asset's
// own type (a material, an audio clip), so the loaders can find it by name:
//   template <> struct AssetTraits<Material> {
//     static constexpr std::string_view kDescription = "a material name or null";
//     static Result<std::shared_ptr<Material>> Find(std::string_view name);
//   };
template <class T>
struct AssetTraits;

// A stored reference to a shared asset by name ("material": "Red"). The
// loaders find the asset when the template loads, so a wrong name is a load
// error; a copy shares the asset. T may be const (an audio clip never changes).
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string name, std::shared_ptr<T> asset)
      : _name(std::move(name)), _asset(std::move(asset)) {}

  // The name content gave ("" when none).
  [[nodiscard]] const std::string& Name() const { return _name; }
  // The asset, or nullptr when none is named.
  [[nodiscard]] T* Get() const { return _asset.get(); }
  [[nodiscard]] const std::shared_ptr<T>& Shared() const { return _asset; }
  explicit operator bool() const { return _asset != nullptr; }
  bool operator==(const AssetRef& other) const { return _asset == other._asset; }

 private:
  std::string _name;
  std::shared_ptr<T> _asset;
};

}  // namespace engine
