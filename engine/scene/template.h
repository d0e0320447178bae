#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/result.h"
#include "engine/scene/fields.h"

namespace engine {

class World;

// A parsed object template: a stand-alone node tree (the prototype) built
// once from JSON and copied on every instantiation. Its components never run.
//
// File format (all keys optional):
//   { "name": "Saw", "active": true, "layer": 11 or "Obstacle", "tag": "Obstacle",
//     "position": [0, 1, 0], "rotation": [0, 0, 90], "scale": [1, 1, 1] or 2,
//     "components": [ { "type": "Spinner", "enabled": true, "fields": { "speed": 180 } } ],
//     "children": [ { ...node... },
//                   { "template": "cloth", "position": [12, 1, 0],
//                     "components": { "Cloth": { "color": "#FF0000FF" },
//                                     "Body/Collider": { "radius": 0.3 } },
//                     "children": [ ...appended... ] } ] }
// References ("target": "Body/Door") are node paths from the root of the
// file being read; a component reference takes the first component of the
// field's type on that node. An instance's "components" object overrides
// fields: the key is a component type, optionally after a node path inside
// the instance.
class Template {
 public:
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  // Parses JSON text. source names the text in errors (a file path).
  static Result<std::shared_ptr<const Template>> Parse(std::string_view json, std::string source,
                                                       std::string name = {});

  [[nodiscard]] const std::string& Name() const { return _name; }
  [[nodiscard]] const std::string& Source() const { return _source; }
  [[nodiscard]] const Node& Prototype() const { return *_root; }

 private:
  Template() = default;
  friend class TemplateBuilder;

  std::string _name;
  std::string _source;
  std::unique_ptr<Node> _root;
};

// Template files by name, parsed once and shared. A bare name ("cloth") is
// assets/templates/cloth.json; a name with a slash ("levels/level_01") is
// that path under assets/, without the extension. Load refuses a name that
// would leave the asset folder (CheckAssetName).
class Templates {
 public:
  static Result<std::shared_ptr<const Template>> Load(std::string_view name);
  [[nodiscard]] static std::filesystem::path PathOf(std::string_view name);
  // How a file is named in errors: "assets/levels/level_02.json".
  [[nodiscard]] static std::string DisplayPath(const std::filesystem::path& path);
  static void ClearCache();
};

// Copies a template into the world: with its own local transform, or at a
// world position and rotation. Fields are in place before Awake runs.
Node& Instantiate(World& world, const Template& source, Node* parent = nullptr);
Node& Instantiate(World& world, const Template& source, const Vec3& position, const Quat& rotation,
                  Node* parent = nullptr);

// Copies a live node and its subtree through the components' fields. A Ref
// that points inside the copied subtree points into the copy; one that
// points outside keeps pointing there. nullptr (and an error in the log) if
// a component type is not registered. Without a pose the copy keeps the
// original's local placement, now under the new parent (as a template does).
Node* Instantiate(const Node& original, Node* parent = nullptr);
Node* Instantiate(const Node& original, const Vec3& position, const Quat& rotation,
                  Node* parent = nullptr);

// The stand-alone copy behind every Instantiate (no callbacks run).
Result<std::unique_ptr<Node>> CloneTree(const Node& source);

// Copies every field of one component into another of the same type.
void CopyFields(Component& from, Component& to);

// Reads the fields of any reflectable object from a JSON object text. This
// form writes fields as it reads them; the typed form below leaves the object
// untouched when the text is wrong. source names it in errors.
Result<void> ReadFieldsFromJson(std::string_view json, void* object,
                                void (*reflect)(void*, Fields&), std::string_view source);
// Writes the fields as a JSON object text (references as paths from root, or null).
std::string WriteFieldsToJson(void* object, void (*reflect)(void*, Fields&),
                              const Node* root = nullptr, bool pretty = false);

template <class T>
Result<void> ReadFieldsFromJson(std::string_view json, T& object,
                                std::string_view source = "json") {
  auto reflect = [](void* o, Fields& f) { static_cast<T*>(o)->Reflect(f); };
  if constexpr (std::is_copy_assignable_v<T>) {
    T scratch = object;  // a half-read object never reaches the caller
    Result<void> read = ReadFieldsFromJson(json, &scratch, reflect, source);
    if (read) object = std::move(scratch);
    return read;
  } else if constexpr (std::is_default_constructible_v<T>) {
    // Not copyable (a component): try the text on a fresh object first, so
    // a wrong value late in the text cannot leave earlier ones half-applied.
    T scratch;
    Result<void> check = ReadFieldsFromJson(json, &scratch, reflect, source);
    if (!check) return check;
    return ReadFieldsFromJson(json, &object, reflect, source);
  } else {
    return ReadFieldsFromJson(json, &object, reflect, source);
  }
}
template <class T>
std::string WriteFieldsToJson(T& object, bool pretty = false) {
  return WriteFieldsToJson(
      &object, [](void* o, Fields& f) { static_cast<T*>(o)->Reflect(f); }, nullptr, pretty);
}

}  // namespace engine
