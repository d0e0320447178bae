#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A node's layer (0-31). Content may give it by number or by the name the
// physics settings give it ("Obstacle").
struct LayerIndex {
  int value = 0;
  operator int() const { return value; }  // NOLINT(google-explicit-constructor)
  bool operator==(const LayerIndex&) const = default;
};

// A set of layers, bit n for layer n (what physics queries take). Content may
// give it as a list of layer names or numbers (["Clothes", "Obstacle"]), one
// name, or the raw integer.
struct LayerMask {
  int value = 0;
  operator int() const { return value; }  // NOLINT(google-explicit-constructor)
  bool operator==(const LayerMask&) const = default;
  // Whether layer (0-31) is in the set.
  [[nodiscard]] bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(value) >> layer) & 1u) != 0;
  }
};

// Layer names, from the physics settings assets/Resources/PhysicsSettings.json:
//   { "layers": [ { "layer": 10, "name": "Clothes" }, { "layer": 11, "name": "Obstacle" } ] }
// Layer 0 is "Default" unless the file names it otherwise. Read on first use
// and again when the asset folder changes; a broken file or entry (a layer
// outside 0-31, a name given twice, an empty name) is logged and left out.
class Layers {
 public:
  static constexpr std::string_view kSettings = "PhysicsSettings";

  // The layer with this name, or -1.
  [[nodiscard]] static int NameToLayer(std::string_view name);
  // The name of a layer, or "" when it has none (or is outside 0-31).
  [[nodiscard]] static std::string LayerToName(int layer);
  // The mask of the named layers; a name no layer has adds nothing and is logged.
  [[nodiscard]] static LayerMask GetMask(std::initializer_list<std::string_view> names);
  // Every named layer as "Default (0), Clothes (10)", for messages.
  [[nodiscard]] static std::string Describe();
  // Names a layer in code until the settings are read again ("" unnames it).
  static void SetName(int layer, std::string name);
  // Reads the settings again at the next use.
  static void Reload();
};

}  // namespace engine
