#pragma once

#include <map>
#include <memory>

#include "engine/core/component.h"
#include "framework/data/data_container.h"
#include "framework/data/default_prefs_manager.h"
#include "framework/data/encrypted_prefs_store.h"
#include "framework/data/json_converter.h"
#include "framework/data/prefs_key.h"
#include "framework/data/prefs_manager.h"
#include "framework/single_instance.h"

namespace Plinth {

class IDataManager {
 public:
  virtual ~IDataManager() = default;
  [[nodiscard]] virtual IPrefsManager& EncryptedPrefsManager() = 0;
  [[nodiscard]] virtual IPrefsManager& DefaultPrefsManager() = 0;
  [[nodiscard]] virtual Plinth::DataContainer& DataContainer() = 0;
};

// The single entry to the stored values: owns the plain and the integrity-checked store and
// the typed container, and routes each declared key to its store. It keeps its node alive
// across scene loads.
class DataManager final : public engine::Component,
                          public IDataManager,
                          public SingleInstance<DataManager, IDataManager> {
 public:
  [[nodiscard]] IPrefsManager& EncryptedPrefsManager() override { return *_encryptedPrefsManager; }
  [[nodiscard]] IPrefsManager& DefaultPrefsManager() override { return *_defaultPrefsManager; }
  [[nodiscard]] Plinth::DataContainer& DataContainer() override { return *_dataContainer; }
  // The JSON service's converter at creation, or null when it had none.
  [[nodiscard]] IJsonConverter* DefaultJsonConverter() const { return _defaultJsonConverter.get(); }

  // The plain store for Open, the integrity-checked one for Encrypted, else null.
  [[nodiscard]] IPrefsManager* GetManager(PrefsContainerType prefsContainerType);
  // The store a declared key is routed to, or null when the key was not declared.
  [[nodiscard]] IPrefsManager* GetManager(PrefsKey prefsKey) const;

  void Awake() override;

 private:
  void RouteDeclaredKeys();

  std::map<PrefsKey, IPrefsManager*> _keyManagers;
  std::shared_ptr<IJsonConverter> _defaultJsonConverter;
  std::unique_ptr<EncryptedPrefsStore> _encryptedPrefsManager;
  std::unique_ptr<Plinth::DefaultPrefsManager> _defaultPrefsManager;
  std::unique_ptr<Plinth::DataContainer> _dataContainer;
};

}  // namespace Plinth
