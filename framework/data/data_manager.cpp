/*
 * Creates both stores and the typed container when the component awakes, then builds the table
 * that maps declared keys to stores. Callers reach a store directly, by container type or by key;
 * the accessors that return references dereference what Awake created, so they must not be called
 * before it has run.
 */
#include "framework/data/data_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/data/json_manager.h"
#include "framework/plinth_settings.h"
#include "framework/util/type_utility.h"

ENGINE_REGISTER_COMPONENT(Plinth::DataManager)
PLINTH_REGISTER_TYPE(Plinth::DataContainer)

namespace Plinth {
void DataManager::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  // The converter comes first because both stores take a share of it when constructed; with no
  // JSON service they get null.
  if (JsonManager* json = JsonManager::Instance()) _defaultJsonConverter = json->JsonClient();
  _encryptedPrefsManager = std::make_unique<EncryptedPrefsStore>(_defaultJsonConverter);
  _defaultPrefsManager = std::make_unique<Plinth::DefaultPrefsManager>(_defaultJsonConverter);
  _dataContainer = std::make_unique<Plinth::DataContainer>(*this);
  _keyManagers.clear();
  // Routing comes last, since the table holds raw pointers to the stores made above.
  RouteDeclaredKeys();
}

// Stops at the first bad declaration but keeps the routes made so far: if the second of three
// names is unknown, only the first key is routed. Without settings the table stays empty.
void DataManager::RouteDeclaredKeys() {
  std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance();
  if (!settings) return;
  for (const EditorPrefsKey& declared : settings->GetPrefsKeys()) {
    auto key = engine::EnumFromName<PrefsKey>(declared.name);
    if (!key) {
      engine::Log::Error(fmt::format(
          "DataManager: the declared key \"{}\" is not a PrefsKey; later keys are not routed",
          declared.name));
      return;
    }
    if (_keyManagers.contains(*key)) {
      engine::Log::Error(
          fmt::format("DataManager: the key \"{}\" is declared twice; later keys are not routed",
                      declared.name));
      return;
    }
    // The cast gives both branches one pointer type, as the two stores are different classes.
    _keyManagers.emplace(*key, declared.encrypted
                                   ? static_cast<IPrefsManager*>(_encryptedPrefsManager.get())
                                   : _defaultPrefsManager.get());
  }
}

IPrefsManager* DataManager::GetManager(PrefsContainerType prefsContainerType) {
  switch (prefsContainerType) {
    case PrefsContainerType::Open:
      return _defaultPrefsManager.get();
    case PrefsContainerType::Encrypted:
      return _encryptedPrefsManager.get();
  }
  return nullptr;
}

IPrefsManager* DataManager::GetManager(PrefsKey prefsKey) const {
  auto found = _keyManagers.find(prefsKey);
  return found == _keyManagers.end() ? nullptr : found->second;
}

}  // namespace Plinth
