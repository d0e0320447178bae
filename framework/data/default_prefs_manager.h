#pragma once

#include <memory>

#include "framework/data/prefs_manager.h"

namespace Plinth {

// The plain store: each key is one readable entry of the preferences store named after the
// key. JSON conversion errors are logged (and handed back).
class DefaultPrefsManager final : public IPrefsManager {
 public:
  explicit DefaultPrefsManager(std::shared_ptr<IJsonConverter> jsonConverter);

  using IPrefsManager::GetFloat;
  using IPrefsManager::GetInt;
  using IPrefsManager::GetString;

  [[nodiscard]] IJsonConverter* JsonConverter() const override { return _jsonConverter.get(); }
  [[nodiscard]] int32_t GetInt(PrefsKey prefsKey, int32_t defaultValue) const override;
  void SetInt(PrefsKey prefsKey, int32_t value) override;
  [[nodiscard]] float GetFloat(PrefsKey prefsKey, float defaultValue) const override;
  void SetFloat(PrefsKey prefsKey, float value) override;
  [[nodiscard]] std::string GetString(PrefsKey prefsKey,
                                      std::string_view defaultValue) const override;
  void SetString(PrefsKey prefsKey, std::string_view value) override;
  void SetValues(std::span<const PrefsValue> values) override;
  [[nodiscard]] bool HasKey(PrefsKey prefsKey) const override;
  void DeleteKey(PrefsKey prefsKey) override;
  void Clear() override;

 protected:
  void OnJsonError(const std::string& message) const override;

 private:
  std::shared_ptr<IJsonConverter> _jsonConverter;
};

}  // namespace Plinth
