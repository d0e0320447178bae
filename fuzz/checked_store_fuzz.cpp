// The integrity-checked store's entries as they may be found on disk: a value, its check entry
// and its key index of any type and content. A read gives the stored value only when it is
// sound and the default otherwise; what the store writes itself always reads back.
//
// Input: one byte of types, then the texts of the value, the check entry and the key index,
// separated by newlines. Int and float entries take their bits from the first bytes of text.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "framework/data/encrypted_prefs_store.h"
#include "framework/data/json_client.h"
#include "fuzz/fuzz_target.h"

namespace {

// A stored value of the kind the JSON path reads.
struct Progress {
  int level = 0;
  std::vector<float> times;
  void Reflect(engine::Fields& f) {
    f("level", level);
    f("times", times);
  }
};

template <class T>
T Bits(std::string_view text) {
  T value{};
  if (!text.empty()) std::memcpy(&value, text.data(), std::min(sizeof value, text.size()));
  return value;
}

// kind: 0 int, 1 float, 2 string, 3 none.
void Put(engine::PrefsStore& store, const std::string& key, int kind, std::string_view text) {
  switch (kind) {
    case 0:
      return store.SetInt(key, Bits<int32_t>(text));
    case 1:
      return store.SetFloat(key, Bits<float>(text));
    case 2:
      return store.SetString(key, text);
    default:
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const uint8_t types = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view parts[3];
  for (std::string_view& part : parts) {
    size_t end = rest.find('\n');
    part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  engine::SetPrefsStore(std::make_unique<engine::MemoryPrefsStore>());
  engine::PrefsStore& raw = engine::Prefs();
  const std::string name = "LevelNumber";
  using Store = Plinth::EncryptedPrefsStore;
  Put(raw, name, types & 3, parts[0]);
  Put(raw, name + std::string(Store::kCheckSuffix), ((types >> 2) & 3) ^ 2, parts[1]);
  Put(raw, name + std::string(Store::kUsedKeySuffix), (types >> 4) & 3, parts[2]);

  Store store(std::make_shared<Plinth::FullJsonClient>());
  const Plinth::PrefsKey key = Plinth::PrefsKey::LevelNumber;
  const int32_t bitsInt = Bits<int32_t>(parts[0]);
  const float bitsFloat = Bits<float>(parts[0]);
  switch (types >> 6) {
    case 0: {
      int32_t read = store.GetInt(key, 7);
      if (read != 7 && read != raw.GetInt(name)) __builtin_trap();
      store.SetInt(key, bitsInt);
      if (store.GetInt(key, bitsInt == 7 ? 8 : 7) != bitsInt) __builtin_trap();
      break;
    }
    case 1: {
      (void)store.GetFloat(key, 0.5f);
      store.SetFloat(key, bitsFloat);
      float back = store.GetFloat(key, -2.0f);
      if (std::memcmp(&back, &bitsFloat, sizeof back) != 0) __builtin_trap();
      break;
    }
    case 2: {
      std::string read = store.GetString(key, "default");
      if (read != "default" && read != raw.GetString(name)) __builtin_trap();
      store.SetString(key, parts[0]);
      if (store.GetString(key, "other") != parts[0]) __builtin_trap();
      break;
    }
    default: {
      (void)store.Get<Progress>(key);
      break;
    }
  }
  engine::SetPrefsStore(nullptr);
  return 0;
}
