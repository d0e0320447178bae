#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One change of a batch write: a value to store under `key`, or the removal of `key`. It holds
// views: the texts it names must outlive the WriteBatch call.
struct PrefsWrite {
  [[nodiscard]] static PrefsWrite Int(std::string_view key, int32_t value) { return {key, value}; }
  [[nodiscard]] static PrefsWrite Float(std::string_view key, float value) { return {key, value}; }
  [[nodiscard]] static PrefsWrite String(std::string_view key, std::string_view value) {
    return {key, value};
  }
  [[nodiscard]] static PrefsWrite Delete(std::string_view key) { return {key, std::monostate{}}; }

  std::string_view key;
  std::variant<std::monostate, int32_t, float, std::string_view> value;  // monostate: delete
};

// Named 32-bit integers, 32-bit floats and strings that survive restarts.
//
// - A key is any byte string (empty, quotes, unicode, embedded NULs all work).
// - Each key holds one value of one type; writing another type replaces it.
// - A read gives the default when the key is absent *or holds another type*
//   (GetInt on a string gives the default, not a conversion).
// - Floats read back bit for bit, NaN payloads and -0.0 included.
// - Every write reaches storage before it returns; there is nothing to save or flush.
// - One thread at a time (the game's main thread).
class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  PrefsStore() = default;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  [[nodiscard]] int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const {
    return FindInt(key).value_or(defaultValue);
  }
  [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const {
    return FindFloat(key).value_or(defaultValue);
  }
  [[nodiscard]] std::string GetString(std::string_view key,
                                      std::string_view defaultValue = {}) const {
    std::optional<std::string> value = FindString(key);
    return value ? std::move(*value) : std::string(defaultValue);
  }

  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  // Makes the changes in order as one write: a failure or a crash stores all of them or none.
  // For values that are only sound together (a value and its check entries).
  virtual void WriteBatch(std::span<const PrefsWrite> writes) = 0;

  // Whether the key holds a value of any type.
  [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

 protected:
  // The stored value when the key holds one of exactly this type.
  [[nodiscard]] virtual std::optional<int32_t> FindInt(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<float> FindFloat(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::string> FindString(std::string_view key) const = 0;
};

}  // namespace engine
