#pragma once

// Internal to engine/scene: the JSON side of reflection, shared by templates,
// scenes and resources.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/result.h"
#include "engine/scene/fields.h"

namespace engine::detail {

using Json = nlohmann::json;

// One load of one file: where errors point, and the references still to resolve.
struct LoadContext {
  struct PendingRef {
    void* field;
    const FieldType* type;
    std::string path;
    std::string pointer;
  };

  std::string source;
  bool allowRefs = true;
  std::vector<PendingRef> refs;
  std::optional<std::string> error;

  // Records the first error only: "file: /json/pointer: message".
  void Fail(const std::string& pointer, const std::string& message);
  [[nodiscard]] bool failed() const { return error.has_value(); }
};

// Parses JSON text; the error says where the text went wrong.
Result<Json> ParseJson(std::string_view text, std::string_view source);

std::string EscapePointer(std::string_view key);
std::string Describe(const Json& value);  // a value as it appears in the file, for errors

// Reads an object of field values into a reflected value; unknown keys are errors.
void ReadFields(const Json& object, void* value, void (*reflect)(void*, Fields&),
                const std::string& pointer, LoadContext& context);
void ReadComponentFields(const Json& object, Component& component, const std::string& pointer,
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

bool ReadVec(const Json& value, float* out, int count);

}  // namespace engine::detail
