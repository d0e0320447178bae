#pragma once

// Internal to engine/scene: the JSON side of reflection, shared by templates,
// scenes and resources.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/result.h"
#include "engine/scene/fields.h"

namespace engine::detail {

using Json = nlohmann::json;

// JSON nested deeper than this (objects and arrays counted together) is refused when the text
// is parsed, so no reader, copy or error message ever recurses further.
inline constexpr size_t kMaxJsonDepth = 256;

// The JSON pointer of the value being read ("/children/0/components"). Each level is a small
// link to its parent on the reader's own stack, so going down a level copies nothing; the text
// is made only when an error needs it. A pointer must not outlive the one it was made from.
class JsonPointer {
 public:
  JsonPointer() = default;  // the document's root
  [[nodiscard]] JsonPointer Key(std::string_view key) const { return {this, key, 0}; }
  [[nodiscard]] JsonPointer Index(size_t index) const { return {this, {}, index + 1}; }
  // "/children/0/name" with keys escaped; "" for the root.
  [[nodiscard]] std::string Text() const;

 private:
  JsonPointer(const JsonPointer* parent, std::string_view key, size_t index)
      : _parent(parent), _key(key), _index(index) {}

  const JsonPointer* _parent = nullptr;
  std::string_view _key;
  size_t _index = 0;  // an array element's index + 1; 0 for an object key
};

// One load of one file: where errors point, and the references still to resolve.
struct LoadContext {
  struct PendingRef {
    void* field;  // an EventBinding when action is set
    const FieldType* type;
    std::string path;
    std::string pointer;
    const ComponentAction* action = nullptr;
  };

  std::string source;
  bool allowRefs = true;  // a template or a scene: nodes and references
  // Where each node written in the file (or each instance's root) is, for errors about the tree.
  std::vector<std::pair<const Node*, std::string>> nodePointers;
  std::vector<PendingRef> refs;
  std::vector<std::string> uses;  // the template files the text names, in order, once each
  std::optional<std::string> error;

  void Use(const std::string& name) {
    if (std::find(uses.begin(), uses.end(), name) == uses.end()) uses.push_back(name);
  }

  // Records the first error only: "file: /json/pointer: message".
  void Fail(const JsonPointer& pointer, const std::string& message);
  void Fail(const std::string& pointerText, const std::string& message);
  [[nodiscard]] bool failed() const { return error.has_value(); }
};

// Parses JSON text; the error says where the text went wrong. A number beyond the range of a
// double or nesting deeper than kMaxJsonDepth is an error naming its pointer.
Result<Json> ParseJson(std::string_view text, std::string_view source);

std::string EscapePointer(std::string_view key);
std::string Describe(const Json& value);  // a value as it appears in the file, for errors

// Reads an object of field values into a reflected value; unknown keys are errors.
void ReadFields(const Json& object, void* value, void (*reflect)(void*, Fields&),
                const JsonPointer& pointer, LoadContext& context);
void ReadComponentFields(const Json& object, Component& component, const JsonPointer& pointer,
                         LoadContext& context);
// Resolves recorded references against the root of the file.
void ResolveRefs(Node& root, LoadContext& context);

Json WriteFields(void* value, void (*reflect)(void*, Fields&), const Node* root);

// Old object id -> copy, for the reference fix-up of copies.
using CopyMap = std::unordered_map<uint64_t, Object*>;
inline uint64_t CopyKey(ObjectId id) {
  return (uint64_t{id.index} << 32) | id.generation;
}
void RemapRefs(Component& component, const CopyMap& map);

// A layer given by name or as 0-31; -1 (and an error at pointer) for anything else.
int ReadLayer(const Json& value, const JsonPointer& pointer, LoadContext& context);

// A number that fits a float; false for anything else (a double beyond the float range too).
bool ReadFloat(const Json& value, float& out);
bool ReadVec(const Json& value, float* out, int count);

}  // namespace engine::detail
