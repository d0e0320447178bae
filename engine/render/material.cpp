/*
 * Holds the state of materials and loads them by name from JSON files. The main colour, the
 * emission colour and the emission switch have fields of their own, while other colours and
 * keywords sit in small lists searched from the front. A load checks the name, looks in a
 * process-wide cache, and only then reads the file, fills a material through its public setters
 * and caches it. Callers therefore share one mutable object per name, and a change made through
 * one holder shows for all.
 */
#include "engine/render/material.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/paths.h"
#include "engine/scene/asset_name.h"
#include "engine/scene/fields.h"
#include "engine/scene/template.h"

namespace engine {
namespace {

std::atomic<uint32_t> gNextMaterialId{1};

// The stored form of a material file.
struct MaterialFile {
  Color color = Color::White();
  bool emission = false;
  Color emissionColor = Color::Black();
  std::vector<std::string> keywords;

  void Reflect(Fields& f) {
    f("color", color);
    f("emission", emission);
    f("emissionColor", emissionColor);
    f("keywords", keywords);
  }
};

// Built on first use, so it is ready even for a call made during static initialisation. The
// transparent comparator lets find take a string_view without making a string. The map has no
// lock, so calls that use it must not overlap between threads.
std::map<std::string, std::shared_ptr<Material>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
  return cache;
}

}  // namespace

Material::Material(std::string name) : _name(std::move(name)), _id(gNextMaterialId.fetch_add(1)) {}

// The copy takes a fresh id, so it sorts apart from its source. Copying a copy of "Red" gives "Red
// (Instance) (Instance)".
Material::Material(const Material& other)
    : _name(other._name + " (Instance)"),
      _id(gNextMaterialId.fetch_add(1)),
      _color(other._color),
      _emissionColor(other._emissionColor),
      _emission(other._emission),
      _colors(other._colors),
      _keywords(other._keywords) {}

Color Material::GetColor(std::string_view property) const {
  if (property == kMainColor) return _color;
  if (property == kEmissionColor) return _emissionColor;
  for (const auto& [name, color] : _colors) {
    if (name == property) return color;
  }
  return Color::Black();
}

void Material::SetColor(std::string_view property, const Color& color) {
  if (property == kMainColor) {
    _color = color;
  } else if (property == kEmissionColor) {
    _emissionColor = color;
  } else {
    for (auto& [name, value] : _colors) {
      if (name == property) {
        value = color;
        return;
      }
    }
    // The first write to an unknown name creates the property, and HasProperty is true for it from
    // then on.
    _colors.emplace_back(std::string(property), color);
  }
}

bool Material::HasProperty(std::string_view property) const {
  if (property == kMainColor || property == kEmissionColor) return true;
  return std::any_of(_colors.begin(), _colors.end(),
                     [&](const auto& p) { return p.first == property; });
}

void Material::EnableKeyword(std::string_view keyword) {
  if (keyword == kEmissionKeyword) {
    _emission = true;
  } else if (!IsKeywordEnabled(keyword)) {
    _keywords.emplace_back(keyword);
  }
}

void Material::DisableKeyword(std::string_view keyword) {
  if (keyword == kEmissionKeyword) {
    _emission = false;
    return;
  }
  std::erase_if(_keywords, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  if (keyword == kEmissionKeyword) return _emission;
  return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

Color Material::Emission() const {
  return _emission ? _emissionColor : Color::Black();
}

Result<std::shared_ptr<Material>> Materials::Load(std::string_view name) {
  if (auto named = CheckAssetName(name); !named) {
    return Error{fmt::format("material {}: {}", Quote(name), named.error())};
  }
  if (auto found = Cache().find(name); found != Cache().end()) return found->second;
  std::filesystem::path path = AssetDirectory() / "materials" / (std::string(name) + ".json");
  std::string shown = Templates::DisplayPath(path);
  std::ifstream in(path);
  if (!in) return Error{fmt::format("{}: material {} not found", shown, Quote(name))};
  std::stringstream text;
  text << in.rdbuf();
  MaterialFile file;
  if (auto read = ReadFieldsFromJson(text.str(), file, shown); !read) return Error{read.error()};

  auto material = std::make_shared<Material>(std::string(name));
  material->SetColor(file.color);
  material->SetColor(Material::kEmissionColor, file.emissionColor);
  if (file.emission) material->EnableKeyword(Material::kEmissionKeyword);
  // Listing "_EMISSION" here turns the glow on even when "emission" is false, since EnableKeyword
  // sends it to the same flag.
  for (const std::string& keyword : file.keywords) material->EnableKeyword(keyword);
  // Reached only after a full read, so a failed load is not remembered and the next call tries the
  // file again.
  Cache().emplace(std::string(name), material);
  return material;
}

std::shared_ptr<Material> Materials::Default() {
  static const std::shared_ptr<Material> kDefault = std::make_shared<Material>("Default");
  return kDefault;
}

// Materials still held elsewhere live on, but the next Load of that name makes a separate object
// with a new id. Default() is kept outside the cache and stays.
void Materials::ClearCache() {
  Cache().clear();
}

}  // namespace engine
