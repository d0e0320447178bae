#include "engine/prefs/deferred_prefs_store.h"

#include <utility>

#include "engine/core/log.h"

namespace engine {

DeferredPrefsStore::DeferredPrefsStore(std::filesystem::path path, PrefsWritableCheck canWrite,
                                       std::chrono::milliseconds retryEvery,
                                       std::unique_ptr<MemoryPrefsStore> values)
    : _path(std::move(path)),
      _canWrite(canWrite),
      _retryEvery(retryEvery),
      _nextTry(Clock::now() + retryEvery),
      _memory(values ? std::move(values) : std::make_unique<MemoryPrefsStore>()) {}

void DeferredPrefsStore::Retry() {
  if (_file || Clock::now() < _nextTry) return;
  _file = SqlitePrefsStore::TakeOver(_path, _canWrite, *_memory);
  if (!_file) {
    _nextTry = Clock::now() + _retryEvery;
    return;
  }
  _memory.reset();
  Log::Info("prefs: " + _path.string() +
            " can be written again; the preferences kept in memory are stored in it");
}

void DeferredPrefsStore::SetInt(std::string_view key, int32_t value) {
  Either([&](PrefsStore& store) { store.SetInt(key, value); });
  Retry();
}

void DeferredPrefsStore::SetFloat(std::string_view key, float value) {
  Either([&](PrefsStore& store) { store.SetFloat(key, value); });
  Retry();
}

void DeferredPrefsStore::SetString(std::string_view key, std::string_view value) {
  Either([&](PrefsStore& store) { store.SetString(key, value); });
  Retry();
}

void DeferredPrefsStore::WriteBatch(std::span<const PrefsWrite> writes) {
  Either([&](PrefsStore& store) { store.WriteBatch(writes); });
  Retry();
}

bool DeferredPrefsStore::HasKey(std::string_view key) const {
  return Either([&](const PrefsStore& store) { return store.HasKey(key); });
}

void DeferredPrefsStore::DeleteKey(std::string_view key) {
  Either([&](PrefsStore& store) { store.DeleteKey(key); });
  Retry();
}

void DeferredPrefsStore::DeleteAll() {
  Either([&](PrefsStore& store) { store.DeleteAll(); });
  Retry();
}

std::optional<int32_t> DeferredPrefsStore::FindInt(std::string_view key) const {
  return Either([&](const auto& store) { return store.FindInt(key); });
}

std::optional<float> DeferredPrefsStore::FindFloat(std::string_view key) const {
  return Either([&](const auto& store) { return store.FindFloat(key); });
}

std::optional<std::string> DeferredPrefsStore::FindString(std::string_view key) const {
  return Either([&](const auto& store) { return store.FindString(key); });
}

}  // namespace engine
