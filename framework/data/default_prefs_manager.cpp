/*
 * Stores values in the engine's preferences under a text name made from each key. Single reads and
 * writes turn the key into its name and pass straight through, while SetValues gathers several
 * into one batch. No state is cached here, so all instances work on the same engine store.
 */
#include "framework/data/default_prefs_manager.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "framework/util/type_utility.h"

PLINTH_REGISTER_TYPE(Plinth::DefaultPrefsManager)

namespace Plinth {

// A key value without an enumerator name falls back to its number, so 7 becomes "7". Stored values
// are found by this text: if a key's name changes, what was saved under the old one is no longer
// read.
std::string PrefsKeyName(PrefsKey key) {
  std::string_view name = engine::EnumName(key);
  return name.empty() ? std::to_string(static_cast<int32_t>(key)) : std::string(name);
}

DefaultPrefsManager::DefaultPrefsManager(std::shared_ptr<IJsonConverter> jsonConverter)
    : _jsonConverter(std::move(jsonConverter)) {}

int32_t DefaultPrefsManager::GetInt(PrefsKey prefsKey, int32_t defaultValue) const {
  return engine::Prefs().GetInt(PrefsKeyName(prefsKey), defaultValue);
}

void DefaultPrefsManager::SetInt(PrefsKey prefsKey, int32_t value) {
  engine::Prefs().SetInt(PrefsKeyName(prefsKey), value);
}

float DefaultPrefsManager::GetFloat(PrefsKey prefsKey, float defaultValue) const {
  return engine::Prefs().GetFloat(PrefsKeyName(prefsKey), defaultValue);
}

void DefaultPrefsManager::SetFloat(PrefsKey prefsKey, float value) {
  engine::Prefs().SetFloat(PrefsKeyName(prefsKey), value);
}

std::string DefaultPrefsManager::GetString(PrefsKey prefsKey, std::string_view defaultValue) const {
  return engine::Prefs().GetString(PrefsKeyName(prefsKey), defaultValue);
}

void DefaultPrefsManager::SetString(PrefsKey prefsKey, std::string_view value) {
  engine::Prefs().SetString(PrefsKeyName(prefsKey), value);
}

void DefaultPrefsManager::SetValues(std::span<const PrefsValue> values) {
  std::vector<std::string> names;
  names.reserve(values.size());
  // All names are built first and outlive the WriteBatch call, so a write can refer to its name
  // without owning it.
  for (const PrefsValue& value : values) names.push_back(PrefsKeyName(value.key));
  std::vector<engine::PrefsWrite> writes;
  writes.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // The visit passes on the alternative the variant holds with its own type, so an int is not
    // turned into a float on the way.
    writes.push_back(std::visit(
        [&](const auto& value) {
          return engine::PrefsWrite{names[i], value};
        },
        values[i].value));
  }
  engine::Prefs().WriteBatch(writes);
}

bool DefaultPrefsManager::HasKey(PrefsKey prefsKey) const {
  return engine::Prefs().HasKey(PrefsKeyName(prefsKey));
}

void DefaultPrefsManager::DeleteKey(PrefsKey prefsKey) {
  engine::Prefs().DeleteKey(PrefsKeyName(prefsKey));
}

// Empties the whole engine store, including entries that were not written through a PrefsKey.
void DefaultPrefsManager::Clear() {
  engine::Prefs().DeleteAll();
}

void DefaultPrefsManager::OnJsonError(const std::string& message) const {
  engine::Log::Error(message);
}

}  // namespace Plinth
