#pragma once

// The engine's key-value preferences store. See PrefsStore for what a store promises.

#include <memory>

#include "engine/prefs/deferred_prefs_store.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/sqlite_prefs_store.h"

namespace engine {

// The store game and framework code read and write. It is a MemoryPrefsStore until the app
// installs the file-backed one at boot:
//   engine::SetPrefsStore(engine::SqlitePrefsStore::Open().store);
// Main thread only.
PrefsStore& Prefs();

// Makes `store` the current store (null installs a fresh MemoryPrefsStore) and hands back the
// previous one; references taken from Prefs() stay valid as long as that is kept.
std::unique_ptr<PrefsStore> SetPrefsStore(std::unique_ptr<PrefsStore> store);

}  // namespace engine
