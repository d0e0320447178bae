#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/result.h"
#include "framework/data/json_converter.h"
#include "framework/data/prefs_key.h"

namespace Plinth {

// One value of a SetValues write. A string is held as a view: its text must outlive the call.
struct PrefsValue {
  [[nodiscard]] static PrefsValue Int(PrefsKey key, int32_t value) { return {key, value}; }
  [[nodiscard]] static PrefsValue Float(PrefsKey key, float value) { return {key, value}; }
  [[nodiscard]] static PrefsValue String(PrefsKey key, std::string_view value) {
    return {key, value};
  }

  PrefsKey key;
  std::variant<int32_t, float, std::string_view> value;
};

// A store of values under the stored keys, over the engine's preferences store. Reads of a
// value that is not there give the default (0, 0.0 or "" unless one is given).
class IPrefsManager {
 public:
  virtual ~IPrefsManager() = default;

  // The converter of the JSON values, or null when none is configured.
  [[nodiscard]] virtual IJsonConverter* JsonConverter() const = 0;

  [[nodiscard]] int32_t GetInt(PrefsKey prefsKey) const { return GetInt(prefsKey, 0); }
  [[nodiscard]] virtual int32_t GetInt(PrefsKey prefsKey, int32_t defaultValue) const = 0;
  virtual void SetInt(PrefsKey prefsKey, int32_t value) = 0;
  [[nodiscard]] float GetFloat(PrefsKey prefsKey) const { return GetFloat(prefsKey, 0.0f); }
  [[nodiscard]] virtual float GetFloat(PrefsKey prefsKey, float defaultValue) const = 0;
  virtual void SetFloat(PrefsKey prefsKey, float value) = 0;
  [[nodiscard]] std::string GetString(PrefsKey prefsKey) const { return GetString(prefsKey, ""); }
  [[nodiscard]] virtual std::string GetString(PrefsKey prefsKey,
                                              std::string_view defaultValue) const = 0;
  virtual void SetString(PrefsKey prefsKey, std::string_view value) = 0;
  // Stores the values in order as one write of the preferences store: a failed write or a
  // crash keeps all of them or none. For values that are only right together (a win's level
  // number and its reward).
  virtual void SetValues(std::span<const PrefsValue> values) = 0;

  // A JSON value read with the converter; the text not being a T (or no converter) is an error.
  template <class T>
  [[nodiscard]] engine::Result<T> Get(PrefsKey prefsKey) const {
    return ReadJson<T>(GetString(prefsKey));
  }
  // The same, but defaultValue when the key holds no text (nothing stored, or the empty text);
  // the converter is then not asked.
  template <class T>
  [[nodiscard]] engine::Result<T> Get(PrefsKey prefsKey, T defaultValue) const {
    std::string text = GetString(prefsKey, "");
    if (text.empty()) return defaultValue;
    return ReadJson<T>(text);
  }
  // Stores the value as JSON text; when it cannot be converted nothing is written.
  template <class T>
  engine::Result<void> Set(PrefsKey prefsKey, const T& value) {
    IJsonConverter* converter = JsonConverter();
    if (!converter) return Fail(NoConverter());
    engine::Result<std::string> text = converter->Serialize(value);
    if (!text) return Fail(text.error());
    SetString(prefsKey, text.value());
    return {};
  }

  [[nodiscard]] virtual bool HasKey(PrefsKey prefsKey) const = 0;
  virtual void DeleteKey(PrefsKey prefsKey) = 0;
  // Deletes every entry of the preferences store, whichever store wrote it.
  virtual void Clear() = 0;

 protected:
  // Told about each JSON conversion error before it is handed back.
  virtual void OnJsonError(const std::string& message) const = 0;

 private:
  static std::string NoConverter() { return "No JSON converter is configured"; }

  engine::Error Fail(const std::string& message) const {
    OnJsonError(message);
    return engine::Error{message};
  }

  template <class T>
  engine::Result<T> ReadJson(std::string_view text) const {
    IJsonConverter* converter = JsonConverter();
    if (!converter) return Fail(NoConverter());
    engine::Result<T> value = converter->template Deserialize<T>(text);
    if (!value) return Fail(value.error());
    return value;
  }
};

}  // namespace Plinth
