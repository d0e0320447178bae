#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_store.h"
#include "framework/data/prefs_manager.h"

namespace Plinth {

// The integrity-checked store. Each value is an ordinary readable entry, exactly as the plain
// store writes it, with two companions: NAME_encryption_check holds the MD5 of
// "type_privatekey_tablekey_value" (lower-case hex) and NAME_used_key the index of the table
// key used. A read hands out the value only while the digest matches, else the caller's
// default; it never writes or logs. JSON conversion errors are handed back, not logged.
class EncryptedPrefsStore final : public IPrefsManager {
 public:
  // The key material is a storage format, not a secret: data written with other keys reads
  // as the defaults.
  static constexpr std::string_view kPrivateKey = "q7Rk2mWz9XbT4vLc8NpJ";
  static constexpr std::array<std::string_view, 10> kKeys = {
      "aY3kP9sQ", "Lm4xT7wB", "c8RzN2fH", "Vq6jD1gK", "p5WsE8uM",
      "Hn2bX7cZ", "t9FyL3rA", "Ke6vG4dS", "w1QmJ8hU", "Zr5oC2nY",
  };
  static constexpr std::string_view kCheckSuffix = "_encryption_check";
  static constexpr std::string_view kUsedKeySuffix = "_used_key";

  explicit EncryptedPrefsStore(std::shared_ptr<IJsonConverter> jsonConverter);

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
  // Each value with its check entries, all in one write.
  void SetValues(std::span<const PrefsValue> values) override;
  // Whether the value entry exists; the companions are not consulted.
  [[nodiscard]] bool HasKey(PrefsKey prefsKey) const override;
  // Removes the value and both companions.
  void DeleteKey(PrefsKey prefsKey) override;
  void Clear() override;

 protected:
  void OnJsonError(const std::string& message) const override;

 private:
  [[nodiscard]] std::string Md5(std::string_view strToEncrypt) const;
  [[nodiscard]] std::string DigestOf(std::string_view type, size_t index,
                                     std::string_view value) const;
  // The check entries of one value: a key index drawn anew and the digest made with it.
  struct Encryption {
    std::string checkKey;
    std::string digest;
    std::string usedKey;
    int32_t index = 0;
  };
  [[nodiscard]] Encryption SaveEncryption(const std::string& key, std::string_view type,
                                          std::string_view value) const;
  [[nodiscard]] bool CheckEncryption(const std::string& key, std::string_view type,
                                     std::string_view value) const;

  std::string _privateKey{kPrivateKey};
  std::shared_ptr<IJsonConverter> _jsonConverter;
};

}  // namespace Plinth
