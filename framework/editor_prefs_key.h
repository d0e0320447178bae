#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/enum_names.h"
#include "engine/scene/fields.h"
#include "framework/util/nullable_text.h"

namespace Plinth {

enum class PrefsDataType : int32_t { Int = 0, Float = 1, String = 2, Bool = 3, Json = 4 };
ENGINE_ENUM(PrefsDataType, Int, Float, String, Bool, Json)

// The declaration of one stored key, as kept in the settings asset: its name (a PrefsKey
// member name), value type, default and store.
struct EditorPrefsKey {
  bool open = false;  // editor-side only
  std::string name = "KeyName";
  PrefsDataType dataType = PrefsDataType::Int;
  std::string jsonType;  // for Json keys, the value's type name; empty when none
  bool encrypted = false;
  bool defaultValuePresent = true;
  int32_t defaultValueInt = 0;  // a Bool key's default as 1 or 0
  float defaultValueFloat = 0.0f;
  std::string defaultValueString;

  void Reflect(engine::Fields& f);

  [[nodiscard]] bool IsJson() const { return dataType == PrefsDataType::Json; }
  // The store value kind holding the key: "Int" (Int, Bool), "Float" or "String" (String, Json).
  [[nodiscard]] std::string_view PrefsType() const;
  // The value type as users see it: jsonType for Json keys, else "int", "float", "string", "bool".
  [[nodiscard]] std::string TypeAsString() const;

  static EditorPrefsKey GetBool(std::string name, std::optional<bool> defaultValue = std::nullopt,
                                bool encrypted = false);
  static EditorPrefsKey GetInt(std::string name, std::optional<int32_t> defaultValue = std::nullopt,
                               bool encrypted = false);
  static EditorPrefsKey GetFloat(std::string name, std::optional<float> defaultValue = std::nullopt,
                                 bool encrypted = false);
  static EditorPrefsKey GetString(std::string name, OptionalString defaultValue = std::nullopt,
                                  bool encrypted = false);
  static EditorPrefsKey GetJson(std::string name, std::string type,
                                OptionalString defaultValue = std::nullopt, bool encrypted = false);
};

}  // namespace Plinth
