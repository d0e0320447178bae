#pragma once

// A preferences store that keeps what a killed program would leave behind: it counts each
// write as it returns and, once told to, loses every write after a given count. A write is
// one call (a Set, a whole WriteBatch, a DeleteKey, a DeleteAll), as each is one transaction
// of the file store. Reads see what was kept.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/prefs/prefs_store.h"

namespace engine::test {

class KillablePrefsStore final : public PrefsStore {
 public:
  // The program dies right after `writes` more writes have returned: later ones are lost.
  void KillAfter(int writes) { _left = writes; }
  [[nodiscard]] bool Killed() const { return _left == 0; }
  // Writes that returned (and were kept) so far.
  [[nodiscard]] int Writes() const { return _writes; }

  void SetInt(std::string_view key, int32_t value) override {
    if (Write()) Store(key, value);
  }
  void SetFloat(std::string_view key, float value) override {
    if (Write()) Store(key, value);
  }
  void SetString(std::string_view key, std::string_view value) override {
    if (Write()) Store(key, std::string(value));
  }
  void WriteBatch(std::span<const PrefsWrite> writes) override {
    if (!Write()) return;
    for (const PrefsWrite& write : writes) {
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
              Erase(write.key);
            } else if constexpr (std::is_same_v<T, std::string_view>) {
              Store(write.key, std::string(value));
            } else {
              Store(write.key, value);
            }
          },
          write.value);
    }
  }
  [[nodiscard]] bool HasKey(std::string_view key) const override { return _kept.contains(key); }
  void DeleteKey(std::string_view key) override {
    if (Write()) Erase(key);
  }
  void DeleteAll() override {
    if (Write()) _kept.clear();
  }

 protected:
  [[nodiscard]] std::optional<int32_t> FindInt(std::string_view key) const override {
    return Find<int32_t>(key);
  }
  [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override {
    return Find<float>(key);
  }
  [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override {
    return Find<std::string>(key);
  }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  bool Write() {
    if (_left == 0) return false;
    if (_left > 0) --_left;
    ++_writes;
    return true;
  }
  void Store(std::string_view key, Value value) {
    _kept.insert_or_assign(std::string(key), std::move(value));
  }
  void Erase(std::string_view key) {
    if (auto it = _kept.find(key); it != _kept.end()) _kept.erase(it);
  }
  template <class T>
  [[nodiscard]] std::optional<T> Find(std::string_view key) const {
    auto it = _kept.find(key);
    const T* value = it == _kept.end() ? nullptr : std::get_if<T>(&it->second);
    return value ? std::optional<T>(*value) : std::nullopt;
  }

  std::map<std::string, Value, std::less<>> _kept;
  int _left = -1;  // writes until the kill; -1: never
  int _writes = 0;
};

}  // namespace engine::test
