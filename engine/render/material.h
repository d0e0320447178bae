#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/scene/asset_ref.h"

namespace engine {

class Fields;

// Surface settings of a flat-shaded mesh: a main colour, named colour
// properties ("_Color" is the main colour, "_EmissionColor" the glow) and
// keywords. The emission colour is added to the lit colour only while the
// "_EMISSION" keyword is enabled.
class Material {
 public:
  static constexpr std::string_view kMainColor = "_Color";
  static constexpr std::string_view kEmissionColor = "_EmissionColor";
  static constexpr std::string_view kEmissionKeyword = "_EMISSION";

  explicit Material(std::string name = "Default");
  // A copy with the same settings and a name ending in " (Instance)".
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  [[nodiscard]] const std::string& Name() const { return _name; }
  // Tells materials apart for draw sorting; every material has its own.
  [[nodiscard]] uint32_t Id() const { return _id; }

  [[nodiscard]] Color GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  // Any colour property; an unknown name reads as black.
  [[nodiscard]] Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const Color& color);
  [[nodiscard]] bool HasProperty(std::string_view property) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const;

  // What the renderer adds to the lit colour: the emission colour when enabled, else black.
  [[nodiscard]] Color Emission() const;

 private:
  std::string _name;
  uint32_t _id;
  Color _color = Color::White();
  Color _emissionColor = Color::Black();
  bool _emission = false;
  std::vector<std::pair<std::string, Color>> _colors;  // properties beyond the two above
  std::vector<std::string> _keywords;                  // besides "_EMISSION"
};

// Material files by name: assets/materials/<name>.json, e.g.
//   { "color": "#E8403AFF", "emission": true, "emissionColor": "#000000FF" }
// Loaded once and shared: every renderer naming a material shares one object.
class Materials {
 public:
  // The shared material; a missing or broken file is an error naming it.
  static Result<std::shared_ptr<Material>> Load(std::string_view name);
  // The white material renderers use when they name none.
  static std::shared_ptr<Material> Default();
  static void ClearCache();
};

// Content names a material by its file name; loading a template finds it.
template <>
struct AssetTraits<Material> {
  static constexpr std::string_view kDescription = "a material name or null";
  static Result<std::shared_ptr<Material>> Find(std::string_view name) {
    return Materials::Load(name);
  }
};
using MaterialRef = AssetRef<Material>;

}  // namespace engine
