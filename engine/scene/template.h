#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
  // The template files the text names (instances and template fields), each once, as read.
  [[nodiscard]] const std::vector<std::string>& Uses() const { return _uses; }

 private:
  Template() = default;
  friend class TemplateBuilder;

  std::string _name;
  std::string _source;
  std::unique_ptr<Node> _root;
  std::vector<std::string> _uses;
};

// What a content rule found wrong with a parsed template: where in its file, and what.
struct TemplateProblem {
  std::string pointer;  // a JSON pointer into the file ("" for the whole file)
  std::string message;
};

// A rule every parsed template must pass besides the file's format (a game's limits on its
// levels), given the template's root and the file's text. A problem refuses the file as a
// load error: "file: /pointer: message".
using TemplateRule =
    std::function<std::optional<TemplateProblem>(const Node& root, std::string_view text)>;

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
  // Drops from the cache every template file `source` names, and what those name, so that the
  // next Load reads them again (a level being edited while it is played).
  static void Forget(const Template& source);
  // Runs `rule` on every template parsed from now on, by Load and Template::Parse alike; an
  // empty one runs none.
  static void SetRule(TemplateRule rule);
};

// The range a template places and scales nodes in, past which the physics libraries stop
// working (nothing in the game comes near it): a position within kMaxPosition of the origin
// on each axis and a scale within kMaxScale, both as written and as they add up down the
// file's tree. A template outside it is a load error at the value's pointer.
inline constexpr float kMaxPosition = 100'000.0f;
inline constexpr float kMaxScale = 10'000.0f;

// Copies made while another is being created (from a component's Awake) nest; this
// deep, the copy is refused with an error naming the chain: content that creates itself.
inline constexpr size_t kMaxInstantiateDepth = 16;

// Copies a template into the world: with its own local transform, or at a
// world position and rotation. Fields are in place before Awake runs. A copy
// refused for its nesting (kMaxInstantiateDepth) is an empty node of the
// template's name, and an error line.
Node& Instantiate(World& world, const Template& source, Node* parent = nullptr);
Node& Instantiate(World& world, const Template& source, const Vec3& position, const Quat& rotation,
                  Node* parent = nullptr);

// Copies a live node and its subtree through the components' fields. A Ref
// that points inside the copied subtree points into the copy; one that
// points outside keeps pointing there. nullptr (and an error in the log) if
// a component type is not registered or the copy nests too deep. Without a pose the copy keeps the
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
