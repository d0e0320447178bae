/*
 * Builds the declarations of stored keys and tells how each is stored and shown. The typed
 * factories start from Make and then fill only the default field that fits their type. A Bool
 * default shares the integer field and a Json default shares the string field, so dataType must be
 * read to know which default counts.
 */
#include "framework/editor_prefs_key.h"

#include <cctype>
#include <utility>

#include "framework/util/type_utility.h"

PLINTH_REGISTER_TYPE(Plinth::EditorPrefsKey)

namespace Plinth {
namespace {

EditorPrefsKey Make(std::string name, PrefsDataType type, bool encrypted) {
  EditorPrefsKey key;
  key.name = std::move(name);
  key.dataType = type;
  key.encrypted = encrypted;
  // The struct starts with this flag true, so it is cleared here and set again only by a factory
  // that was given a default. Otherwise a key made without one would claim 0 or the empty text as
  // its default.
  key.defaultValuePresent = false;
  return key;
}

}  // namespace

// Passes all the fields whatever the data type, including the defaults that the type does not use.
void EditorPrefsKey::Reflect(engine::Fields& f) {
  f("open", open);
  f("name", name);
  f("dataType", dataType);
  f("jsonType", jsonType);
  f("encrypted", encrypted);
  f("defaultValuePresent", defaultValuePresent);
  f("defaultValueInt", defaultValueInt);
  f("defaultValueFloat", defaultValueFloat);
  f("defaultValueString", defaultValueString);
}

std::string_view EditorPrefsKey::PrefsType() const {
  // There is no default label: a value outside the enum leaves the switch and gets the text
  // EnumName gives for it.
  switch (dataType) {
    case PrefsDataType::Int:
    case PrefsDataType::Bool:
      return "Int";
    case PrefsDataType::Float:
      return "Float";
    case PrefsDataType::String:
    case PrefsDataType::Json:
      return "String";
  }
  return engine::EnumName(dataType);
}

std::string EditorPrefsKey::TypeAsString() const {
  // Returned as stored, with its case kept; it is empty when the key names no type.
  if (IsJson()) return jsonType;
  std::string text(engine::EnumName(dataType));
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

EditorPrefsKey EditorPrefsKey::GetBool(std::string name, std::optional<bool> defaultValue,
                                       bool encrypted) {
  EditorPrefsKey key = Make(std::move(name), PrefsDataType::Bool, encrypted);
  if (defaultValue) {
    key.defaultValuePresent = true;
    // A default of false gives flag true with 0, while no default gives flag false with 0; only
    // the flag tells them apart.
    key.defaultValueInt = *defaultValue ? 1 : 0;
  }
  return key;
}

EditorPrefsKey EditorPrefsKey::GetInt(std::string name, std::optional<int32_t> defaultValue,
                                      bool encrypted) {
  EditorPrefsKey key = Make(std::move(name), PrefsDataType::Int, encrypted);
  if (defaultValue) {
    key.defaultValuePresent = true;
    key.defaultValueInt = *defaultValue;
  }
  return key;
}

EditorPrefsKey EditorPrefsKey::GetFloat(std::string name, std::optional<float> defaultValue,
                                        bool encrypted) {
  EditorPrefsKey key = Make(std::move(name), PrefsDataType::Float, encrypted);
  if (defaultValue) {
    key.defaultValuePresent = true;
    key.defaultValueFloat = *defaultValue;
  }
  return key;
}

EditorPrefsKey EditorPrefsKey::GetString(std::string name, OptionalString defaultValue,
                                         bool encrypted) {
  EditorPrefsKey key = Make(std::move(name), PrefsDataType::String, encrypted);
  if (defaultValue) {
    key.defaultValuePresent = true;
    key.defaultValueString = std::move(*defaultValue);
  }
  return key;
}

EditorPrefsKey EditorPrefsKey::GetJson(std::string name, std::string type,
                                       OptionalString defaultValue, bool encrypted) {
  EditorPrefsKey key = Make(std::move(name), PrefsDataType::Json, encrypted);
  // The type name is stored as given, without a check that such a type exists.
  key.jsonType = std::move(type);
  if (defaultValue) {
    key.defaultValuePresent = true;
    key.defaultValueString = std::move(*defaultValue);
  }
  return key;
}

}  // namespace Plinth
