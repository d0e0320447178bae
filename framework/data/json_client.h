#pragma once

#include "engine/core/component.h"
#include "framework/data/json_converter.h"

namespace Plinth {

// A JSON converter as a component on an object template named by the settings. Calls go to
// the template's own component; it is never placed in a scene and holds no state.
class JsonClient : public engine::Component, public IJsonConverter {};

// The full-featured JSON library: its own conversion of the value (compact text), or, for
// types it does not know that have fields, the engine's reflection.
class FullJsonClient final : public JsonClient {
 public:
  [[nodiscard]] engine::Result<std::string> SerializeValue(const void* value,
                                                           const JsonType& type) const override;
  [[nodiscard]] engine::Result<void> DeserializeValue(std::string_view json, void* value,
                                                      const JsonType& type) const override;
};

// The engine's built-in JSON utility: objects with fields only, compact text.
class BuiltInJsonClient final : public JsonClient {
 public:
  [[nodiscard]] engine::Result<std::string> SerializeValue(const void* value,
                                                           const JsonType& type) const override;
  [[nodiscard]] engine::Result<void> DeserializeValue(std::string_view json, void* value,
                                                      const JsonType& type) const override;
};

}  // namespace Plinth
