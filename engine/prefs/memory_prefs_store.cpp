/*
 * Keeps preferences in one ordered map from key to a variant of int, float or string. The setters
 * and WriteBatch put values in through Store, and the typed reads share Find, which answers only
 * for the exact type held. Contents turns the map back into writes, which
 * SqlitePrefsStore::ReplaceAll puts into a file.
 */
#include "engine/prefs/memory_prefs_store.h"

#include <type_traits>

namespace engine {

template <typename T>
std::optional<T> MemoryPrefsStore::Find(std::string_view key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  // get_if gives null when another type is held, so after SetInt("a", 1) FindFloat("a") is empty
  // and GetFloat returns its default.
  const T* value = std::get_if<T>(&it->second);
  return value ? std::optional<T>(*value) : std::nullopt;
}

void MemoryPrefsStore::Store(std::string_view key, Value value) {
  auto it = _values.find(key);
  if (it == _values.end()) {
    // The map must own its key, since the caller's view may end with the call.
    _values.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void MemoryPrefsStore::SetInt(std::string_view key, int32_t value) {
  Store(key, value);
}
void MemoryPrefsStore::SetFloat(std::string_view key, float value) {
  Store(key, value);
}
void MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
  Store(key, std::string(value));
}

// Changes apply in order, so a later one for the same key wins: Int a = 1 followed by Delete a
// leaves no a.
void MemoryPrefsStore::WriteBatch(std::span<const PrefsWrite> writes) {
  for (const PrefsWrite& write : writes) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            DeleteKey(write.key);
          } else if constexpr (std::is_same_v<T, std::string_view>) {
            Store(write.key, std::string(value));
          } else {
            Store(write.key, value);
          }
        },
        write.value);
  }
}

bool MemoryPrefsStore::HasKey(std::string_view key) const {
  return _values.contains(key);
}

void MemoryPrefsStore::DeleteKey(std::string_view key) {
  if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
}

void MemoryPrefsStore::DeleteAll() {
  _values.clear();
}

std::vector<PrefsWrite> MemoryPrefsStore::Contents() const {
  std::vector<PrefsWrite> writes;
  writes.reserve(_values.size());
  for (const auto& entry : _values) {
    // A reference, not a copy: the writes hold views into this key, so a local string would leave
    // them dangling.
    const std::string& key = entry.first;
    std::visit(
        [&](const auto& held) {
          using T = std::decay_t<decltype(held)>;
          if constexpr (std::is_same_v<T, std::string>) {
            writes.push_back(PrefsWrite::String(key, held));
          } else if constexpr (std::is_same_v<T, float>) {
            writes.push_back(PrefsWrite::Float(key, held));
          } else {
            writes.push_back(PrefsWrite::Int(key, held));
          }
        },
        entry.second);
  }
  return writes;
}

std::optional<int32_t> MemoryPrefsStore::FindInt(std::string_view key) const {
  return Find<int32_t>(key);
}
std::optional<float> MemoryPrefsStore::FindFloat(std::string_view key) const {
  return Find<float>(key);
}
std::optional<std::string> MemoryPrefsStore::FindString(std::string_view key) const {
  return Find<std::string>(key);
}

}  // namespace engine
