/*
 * Owns the current store, which Prefs() dereferences and SetPrefsStore swaps without ever leaving
 * it null.
 */
#include "engine/prefs/prefs.h"

#include <utility>

namespace engine {
namespace {

std::unique_ptr<PrefsStore>& Current() {
  // Built on first use, so static initialisers elsewhere can call Prefs().
  static std::unique_ptr<PrefsStore> store = std::make_unique<MemoryPrefsStore>();
  return store;
}

}  // namespace

PrefsStore& Prefs() {
  return *Current();
}

std::unique_ptr<PrefsStore> SetPrefsStore(std::unique_ptr<PrefsStore> store) {
  if (!store) store = std::make_unique<MemoryPrefsStore>();
  return std::exchange(Current(), std::move(store));
}

}  // namespace engine
