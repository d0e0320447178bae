#include "framework/data/encrypted_prefs_store.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "framework/data/detail/md5.h"
#include "framework/data/detail/prefs_value_text.h"
#include "framework/util/type_utility.h"

PLINTH_REGISTER_TYPE(Plinth::EncryptedPrefsStore)

namespace Plinth {
namespace {

// The type names are part of the digest input, so the number 5 and the string "5" get different
// digests even with the same table key.
constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";

}  // namespace

EncryptedPrefsStore::EncryptedPrefsStore(std::shared_ptr<IJsonConverter> jsonConverter)
    : _jsonConverter(std::move(jsonConverter)) {}

std::string EncryptedPrefsStore::Md5(std::string_view strToEncrypt) const {
  // Without a digest the check entry is left empty, which no read accepts.
  return Md5Hex(strToEncrypt).value_or("");
}

// Index must be below the table size, as the array access does not check it. For the integer 42
// and index 3 the input is "int", the private key, table key 3 and "42", joined by underscores.
std::string EncryptedPrefsStore::DigestOf(std::string_view type, size_t index,
                                          std::string_view value) const {
  std::string input;
  // The 3 counts the underscores: for the integer 42 that makes 3 + 20 + 8 + 2 + 3 = 36
  // characters.
  input.reserve(type.size() + _privateKey.size() + kKeys[index].size() + value.size() + 3);
  input.append(type)
      .append("_")
      .append(_privateKey)
      .append("_")
      .append(kKeys[index])
      .append("_")
      .append(value);
  return Md5(input);
}

EncryptedPrefsStore::Encryption EncryptedPrefsStore::SaveEncryption(const std::string& key,
                                                                    std::string_view type,
                                                                    std::string_view value) const {
  const int index = engine::Random::Range(0, static_cast<int>(kKeys.size()));
  return Encryption{key + std::string(kCheckSuffix),
                    DigestOf(type, static_cast<size_t>(index), value),
                    key + std::string(kUsedKeySuffix), index};
}

void EncryptedPrefsStore::SetValues(std::span<const PrefsValue> values) {
  // Every text a write names, made before the first write refers to it.
  std::vector<std::string> names;
  std::vector<Encryption> checks;
  names.reserve(values.size());
  checks.reserve(values.size());
  for (const PrefsValue& value : values) {
    const std::string& name = names.emplace_back(PrefsKeyName(value.key));
    checks.push_back(std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int32_t>) {
            return SaveEncryption(name, kIntType, IntText(v));
          } else if constexpr (std::is_same_v<T, float>) {
            return SaveEncryption(name, kFloatType, FloatText(v));
          } else {
            return SaveEncryption(name, kStringType, v);
          }
        },
        value.value));
  }
  // One write: a crash between a value and its check entries would make the value read as
  // the default from then on.
  std::vector<engine::PrefsWrite> writes;
  writes.reserve(values.size() * 3);
  for (size_t i = 0; i < values.size(); ++i) {
    writes.push_back(std::visit(
        [&](const auto& v) {
          return engine::PrefsWrite{names[i], v};
        },
        values[i].value));
    writes.push_back(engine::PrefsWrite::String(checks[i].checkKey, checks[i].digest));
    writes.push_back(engine::PrefsWrite::Int(checks[i].usedKey, checks[i].index));
  }
  engine::Prefs().WriteBatch(writes);
}

bool EncryptedPrefsStore::CheckEncryption(const std::string& key, std::string_view type,
                                          std::string_view value) const {
  // A missing index reads as 0, which is a valid index, so a value that was never saved here is
  // turned down by the check entry test below instead.
  const int32_t index = engine::Prefs().GetInt(key + std::string(kUsedKeySuffix), 0);
  // A stored index of -1 or 10 fails here, before DigestOf uses it on the ten-element table.
  if (index < 0 || static_cast<size_t>(index) >= kKeys.size()) return false;
  const std::string checkKey = key + std::string(kCheckSuffix);
  if (!engine::Prefs().HasKey(checkKey)) return false;
  std::string expected = DigestOf(type, static_cast<size_t>(index), value);
  // An empty digest means none could be made; without the first test it would equal an empty check
  // entry and the value would be accepted.
  return !expected.empty() && engine::Prefs().GetString(checkKey) == expected;
}

int32_t EncryptedPrefsStore::GetInt(PrefsKey prefsKey, int32_t defaultValue) const {
  const std::string name = PrefsKeyName(prefsKey);
  // Read without the caller's default, which must only come into play when the check fails.
  const int32_t value = engine::Prefs().GetInt(name);
  return CheckEncryption(name, kIntType, IntText(value)) ? value : defaultValue;
}

void EncryptedPrefsStore::SetInt(PrefsKey prefsKey, int32_t value) {
  const PrefsValue values[] = {PrefsValue::Int(prefsKey, value)};
  SetValues(values);
}

float EncryptedPrefsStore::GetFloat(PrefsKey prefsKey, float defaultValue) const {
  const std::string name = PrefsKeyName(prefsKey);
  const float value = engine::Prefs().GetFloat(name);
  // For 0.75 the digested text is "750", the value times 1000 rounded down. The entry holds the
  // float itself, so the result is not rounded to thousandths.
  return CheckEncryption(name, kFloatType, FloatText(value)) ? value : defaultValue;
}

void EncryptedPrefsStore::SetFloat(PrefsKey prefsKey, float value) {
  const PrefsValue values[] = {PrefsValue::Float(prefsKey, value)};
  SetValues(values);
}

std::string EncryptedPrefsStore::GetString(PrefsKey prefsKey, std::string_view defaultValue) const {
  const std::string name = PrefsKeyName(prefsKey);
  std::string value = engine::Prefs().GetString(name);
  if (CheckEncryption(name, kStringType, value)) return value;
  return std::string(defaultValue);
}

void EncryptedPrefsStore::SetString(PrefsKey prefsKey, std::string_view value) {
  const PrefsValue values[] = {PrefsValue::String(prefsKey, value)};
  SetValues(values);
}

bool EncryptedPrefsStore::HasKey(PrefsKey prefsKey) const {
  return engine::Prefs().HasKey(PrefsKeyName(prefsKey));
}

void EncryptedPrefsStore::DeleteKey(PrefsKey prefsKey) {
  const std::string name = PrefsKeyName(prefsKey);
  const std::string checkKey = name + std::string(kCheckSuffix);
  const std::string usedKey = name + std::string(kUsedKeySuffix);
  // All three go in one batch. A check entry left behind could still match what an absent value
  // reads as, and the caller's default would then not be used.
  const engine::PrefsWrite writes[] = {engine::PrefsWrite::Delete(name),
                                       engine::PrefsWrite::Delete(checkKey),
                                       engine::PrefsWrite::Delete(usedKey)};
  engine::Prefs().WriteBatch(writes);
}

// Not limited to this store's keys: the plain store's entries live in the same preferences.
void EncryptedPrefsStore::Clear() {
  engine::Prefs().DeleteAll();
}

void EncryptedPrefsStore::OnJsonError(const std::string& /*message*/) const {}

}  // namespace Plinth

namespace Plinth {
namespace {

// Plain ASCII comparisons can run at compile time and do not depend on the locale, unlike the
// standard character functions.
constexpr bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Refusing everything but letters and digits also keeps the underscore, which separates the parts
// of the digest input, out of the keys.
constexpr bool IsKeyText(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}
// Listing fewer than ten keys would still compile as an array, with empty views at the end; the
// length test turns that into a build error.
constexpr bool TableIsWellFormed() {
  for (std::string_view key : EncryptedPrefsStore::kKeys) {
    if (!IsKeyText(key, 8)) return false;
  }
  return true;
}
static_assert(IsKeyText(EncryptedPrefsStore::kPrivateKey, 20),
              "the private key is 20 letters and digits");
static_assert(TableIsWellFormed(), "each table key is 8 letters and digits");

}  // namespace
}  // namespace Plinth
