#pragma once

#include <concepts>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "engine/scene/fields.h"
#include "framework/util/type_utility.h"

namespace Plinth {

// How a JSON converter reads and writes one C++ type without knowing it: through the JSON
// library's own conversion (built-in types, or to_json / from_json found for the type) and
// through the engine's reflection (a Reflect(Fields&) member). Either may be missing.
struct JsonType {
  std::string name;
  void (*toLibrary)(const void* value, nlohmann::json& out) = nullptr;
  void (*fromLibrary)(const nlohmann::json& in, void* value) = nullptr;
  void (*reflect)(void* value, engine::Fields& fields) = nullptr;
};

template <class T>
concept LibraryJsonWritable = requires(nlohmann::json& json, const T& value) {
  nlohmann::adl_serializer<T>::to_json(json, value);
};
template <class T>
concept LibraryJsonReadable = requires(const nlohmann::json& json, T& value) {
  nlohmann::adl_serializer<T>::from_json(json, value);
};
template <class T>
concept ReflectableValue = requires(T& value, engine::Fields& fields) {
  value.Reflect(fields);
};

template <class T>
const JsonType& JsonTypeOf() {
  static const JsonType type = [] {
    JsonType made;
    made.name = TypeUtility::SimpleNameOf<T>();
    if constexpr (LibraryJsonWritable<T> && LibraryJsonReadable<T>) {
      made.toLibrary = [](const void* value, nlohmann::json& out) {
        out = *static_cast<const T*>(value);
      };
      made.fromLibrary = [](const nlohmann::json& in, void* value) {
        in.get_to(*static_cast<T*>(value));
      };
    }
    if constexpr (ReflectableValue<T>) {
      made.reflect = [](void* value, engine::Fields& fields) {
        static_cast<T*>(value)->Reflect(fields);
      };
    }
    return made;
  }();
  return type;
}

// Turns values into JSON text and back. Conversion errors come back as results, never thrown.
class IJsonConverter {
 public:
  virtual ~IJsonConverter() = default;

  template <class T>
  [[nodiscard]] engine::Result<std::string> Serialize(const T& value) const {
    return SerializeValue(&value, JsonTypeOf<T>());
  }
  // A new T read from the text.
  template <class T>
  [[nodiscard]] engine::Result<T> Deserialize(std::string_view json) const {
    T value{};
    engine::Result<void> read = DeserializeValue(json, &value, JsonTypeOf<T>());
    if (!read) return engine::Error{read.error()};
    return value;
  }

  // The type-erased conversions behind Serialize and Deserialize.
  [[nodiscard]] virtual engine::Result<std::string> SerializeValue(const void* value,
                                                                   const JsonType& type) const = 0;
  [[nodiscard]] virtual engine::Result<void> DeserializeValue(std::string_view json, void* value,
                                                              const JsonType& type) const = 0;
};

}  // namespace Plinth
