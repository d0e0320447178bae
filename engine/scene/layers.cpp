/*
 * Turns layer names into numbers and masks and back, from one static table of 32 names. Lookups
 * and SetName reach it through Current, which reads the settings file first when the table is
 * stale or the asset folder has changed. Load fills the table entry by entry and uses NameToLayer
 * on the part already filled to catch repeated names.
 */
#include "engine/scene/layers.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/asset_name.h"
#include "engine/scene/fields.h"
#include "engine/scene/resources.h"
#include "engine/scene/template.h"

namespace engine {
namespace {

constexpr int kLayerCount = 32;

struct NamedLayer {
  int layer = 0;
  std::string name;
  void Reflect(Fields& f) {
    f("layer", layer);
    f("name", name);
  }
};

struct PhysicsSettings {
  std::vector<NamedLayer> layers;
  void Reflect(Fields& f) { f("layers", layers); }
};

struct Table {
  // Indexed by layer number; an empty string marks a layer without a name.
  std::array<std::string, kLayerCount> names;
  std::string loadedFrom;  // the asset folder the names were read from
  bool loaded = false;
};

Table& TheTable() {
  static Table table;
  return table;
}

void Load(Table& table) {
  table.names = {};
  table.names[0] = "Default";
  table.loadedFrom = AssetDirectory().string();
  // Must be set, with loadedFrom, before the loop below: NameToLayer calls Current, which would
  // otherwise start Load again without end. It also stays set when the file is absent or broken,
  // so the read isn't retried on each lookup.
  table.loaded = true;
  std::filesystem::path path = Resources::PathOf(Layers::kSettings);
  std::ifstream file(path, std::ios::binary);
  if (!file) return;  // no settings: only the default layer has a name
  std::stringstream text;
  text << file.rdbuf();
  std::string shown = Templates::DisplayPath(path);
  PhysicsSettings settings;
  if (auto read = ReadFieldsFromJson(text.str(), settings, shown); !read) {
    Log::Error(read.error());
    return;
  }
  for (size_t i = 0; i < settings.layers.size(); ++i) {
    const NamedLayer& entry = settings.layers[i];
    auto refuse = [&](std::string_view why) {
      Log::Error(fmt::format("{}: /layers/{}: {}; entry left out", shown, i, why));
    };
    if (entry.layer < 0 || entry.layer >= kLayerCount) {
      refuse(fmt::format("layer {} is not within 0-31", entry.layer));
    } else if (entry.name.empty()) {
      // Checks against the entries accepted so far. After layer 10 takes "Clothes", an entry
      // giving "Clothes" to layer 11 is refused, while repeating it for layer 10 passes.
      refuse("the name is empty");
    } else if (Layers::NameToLayer(entry.name) >= 0 &&
               Layers::NameToLayer(entry.name) != entry.layer) {
      refuse(fmt::format("{} already names layer {}", Quote(entry.name),
                         Layers::NameToLayer(entry.name)));
    } else {
      table.names[static_cast<size_t>(entry.layer)] = entry.name;
    }
  }
}

Table& Current() {
  Table& table = TheTable();
  if (!table.loaded || table.loadedFrom != AssetDirectory().string()) Load(table);
  return table;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  const Table& table = Current();
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if (table.names[static_cast<size_t>(layer)] == name) return layer;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Current().names[static_cast<size_t>(layer)];
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask;
  for (std::string_view name : names) {
    int layer = NameToLayer(name);
    if (layer < 0) {
      Log::Error(fmt::format("No layer is named {} (named layers: {})", Quote(name), Describe()));
      continue;
    }
    // Shifts as unsigned so that layer 31 can use the top bit, which makes the int negative.
    // Layers 10 and 11 give 1024 + 2048 = 3072.
    mask.value = static_cast<int>(static_cast<unsigned>(mask.value) | (1u << layer));
  }
  return mask;
}

std::string Layers::Describe() {
  const Table& table = Current();
  std::string text;
  for (int layer = 0; layer < kLayerCount; ++layer) {
    const std::string& name = table.names[static_cast<size_t>(layer)];
    if (name.empty()) continue;
    if (!text.empty()) text += ", ";
    text += fmt::format("{} ({})", name, layer);
  }
  return text;
}

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) return;
  // Going through Current makes a due read happen first, so it can't overwrite the new name
  // afterwards.
  Current().names[static_cast<size_t>(layer)] = std::move(name);
}

void Layers::Reload() {
  // The old names stay in place until the next call to Current replaces them.
  TheTable().loaded = false;
}

}  // namespace engine
