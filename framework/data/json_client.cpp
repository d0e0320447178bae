/*
 * Converts values to and from JSON through a type description that carries optional library
 * functions and optional reflection data. FullJsonClient prefers the library functions and falls
 * back to reflection, while BuiltInJsonClient uses reflection alone. Standard exceptions thrown
 * during conversion are caught and returned as errors, so callers check the result.
 */
#include "framework/data/json_client.h"

#include <fmt/format.h>

#include <exception>

#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"

ENGINE_REGISTER_COMPONENT(Plinth::FullJsonClient)
ENGINE_REGISTER_COMPONENT(Plinth::BuiltInJsonClient)

namespace Plinth {
namespace {

engine::Error NoConversion(std::string_view client, const JsonType& type) {
  return engine::Error{
      fmt::format("{} cannot convert {}: it has no JSON conversion", client, type.name)};
}

// The engine's reflection; the writer only reads the fields it visits.
engine::Result<std::string> WriteReflected(const void* value, const JsonType& type) {
  try {
    return engine::WriteFieldsToJson(const_cast<void*>(value), type.reflect);
  } catch (const std::exception& error) {
    return engine::Error{error.what()};
  }
}

engine::Result<void> ReadReflected(std::string_view json, void* value, const JsonType& type) {
  try {
    return engine::ReadFieldsFromJson(json, value, type.reflect, "json");
  } catch (const std::exception& error) {
    return engine::Error{error.what()};
  }
}

}  // namespace

engine::Result<std::string> FullJsonClient::SerializeValue(const void* value,
                                                           const JsonType& type) const {
  // Each direction tests its own function: a type with only toLibrary is written by the library
  // but read through reflection. A failure in the library is returned as it is, with no second try
  // by reflection.
  if (type.toLibrary) {
    try {
      nlohmann::json json;
      type.toLibrary(value, json);
      // The dump can throw too, for instance on a string that is not valid UTF-8, so it stays
      // inside the try.
      return json.dump();
    } catch (const std::exception& error) {
      return engine::Error{error.what()};
    }
  }
  if (type.reflect) return WriteReflected(value, type);
  return NoConversion("FullJsonClient", type);
}

engine::Result<void> FullJsonClient::DeserializeValue(std::string_view json, void* value,
                                                      const JsonType& type) const {
  if (type.fromLibrary) {
    try {
      // Parsing finishes before fromLibrary is called, so malformed text leaves the value
      // untouched.
      type.fromLibrary(nlohmann::json::parse(json), value);
      return {};
    } catch (const std::exception& error) {
      return engine::Error{error.what()};
    }
  }
  if (type.reflect) return ReadReflected(json, value, type);
  return NoConversion("FullJsonClient", type);
}

engine::Result<std::string> BuiltInJsonClient::SerializeValue(const void* value,
                                                              const JsonType& type) const {
  // A type that has only library functions ends here, although FullJsonClient can convert it.
  if (!type.reflect) return NoConversion("BuiltInJsonClient", type);
  return WriteReflected(value, type);
}

engine::Result<void> BuiltInJsonClient::DeserializeValue(std::string_view json, void* value,
                                                         const JsonType& type) const {
  if (!type.reflect) return NoConversion("BuiltInJsonClient", type);
  return ReadReflected(json, value, type);
}

}  // namespace Plinth
