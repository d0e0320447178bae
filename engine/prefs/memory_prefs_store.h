#pragma once

#include <map>
#include <variant>
#include <vector>

#include "engine/prefs/prefs_store.h"

namespace engine {

// Keeps values in memory only: for tests, and the fallback when no file store can be made.
class MemoryPrefsStore final : public PrefsStore {
 public:
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void WriteBatch(std::span<const PrefsWrite> writes) override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  // Every value as a write, in key order; it views this store's texts, valid until it changes.
  [[nodiscard]] std::vector<PrefsWrite> Contents() const;

 protected:
  [[nodiscard]] std::optional<int32_t> FindInt(std::string_view key) const override;
  [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override;

 private:
  friend class DeferredPrefsStore;

  using Value = std::variant<int32_t, float, std::string>;

  // Defined in the .cpp, so it can only be instantiated there; T must be one of Value's
  // alternatives.
  template <typename T>
  [[nodiscard]] std::optional<T> Find(std::string_view key) const;
  void Store(std::string_view key, Value value);

  // The transparent std::less<> lets find and contains take a string_view without building a
  // string.
  std::map<std::string, Value, std::less<>> _values;
};

}  // namespace engine
