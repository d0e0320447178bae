// The data manager and container: defaults, persistence, and the routing of declared keys.

#include "framework/data/data_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/prefs/prefs.h"
#include "framework/data/json_manager.h"
#include "framework_test_support.h"
#include "tests/support/killable_prefs_store.h"

namespace Plinth {
namespace {

using engine::LogLevel;

// Checks how a data manager built from the held settings reads and writes preferences through a
// plain and a checked store, and which of the two a declared key is routed to. The settings have
// to be filled in before the manager is created, because the key declarations and the JSON
// converter are picked up at that moment. The preferences store underneath is global and can be
// swapped under a living manager, which the tests use to count writes, cut them off or reopen a
// file. A world keeps one working manager, so a test that needs a fresh one replaces the world
// first.
class DataManagerTest : public test::FrameworkTest {
 protected:
  // The world owns the node and its component, so the returned reference dies when _world is
  // replaced.
  DataManager& Create() { return _world->CreateNode("DataManager").AddComponent<DataManager>(); }
};

TEST_F(DataManagerTest, AFreshInstallReadsTheDefaults) {
  UseSettings();
  DataContainer& data = Create().DataContainer();
  EXPECT_EQ(data.LevelNumber(), 1);
  EXPECT_EQ(data.GemsCount(), 0);
  EXPECT_EQ(data.PrefabIndex(), 0);
  EXPECT_FLOAT_EQ(data.MasterVolume(), 1.0f);
  EXPECT_FLOAT_EQ(data.MusicVolume(), 1.0f);
  EXPECT_FALSE(engine::Prefs().HasKey("LevelNumber"));  // a read writes nothing
}

TEST_F(DataManagerTest, TheContainerWritesThroughToThePlainEntries) {
  UseSettings();
  DataContainer& data = Create().DataContainer();
  data.SetGemsCount(-5);
  data.SetLevelNumber(7);
  data.SetPrefabIndex(2);
  data.SetMasterVolume(0.25f);
  data.SetMusicVolume(0.5f);
  EXPECT_EQ(data.GemsCount(), -5);  // not clamped
  // Reading through the global store under the plain names proves the values left the container;
  // one that only remembered them itself would fail here.
  EXPECT_EQ(engine::Prefs().GetInt("GemsCount"), -5);
  EXPECT_EQ(engine::Prefs().GetInt("LevelNumber"), 7);
  EXPECT_EQ(engine::Prefs().GetInt("PrefabIndex"), 2);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MasterVolume"), 0.25f);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MusicVolume"), 0.5f);
  engine::Prefs().SetInt("LevelNumber", 9);  // nothing is cached
  EXPECT_EQ(data.LevelNumber(), 9);
}

TEST_F(DataManagerTest, StoredProgressSurvivesANewProcess) {
  // The random suffix keeps separate runs out of each other's database file.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("plinth-data-" + std::to_string(std::random_device{}()));
  const std::filesystem::path file = folder / "prefs.sqlite3";
  UseSettings();
  {
    engine::SetPrefsStore(engine::SqlitePrefsStore::Open(file).store);
    Create().DataContainer().SetLevelNumber(7);
    // Replacing the world ends the first manager. Without this, the Create() further down would
    // add a second manager to the same world, and a second one gives way to the first.
    _world = std::make_unique<engine::World>();
    engine::SetPrefsStore(nullptr);  // the process ends: the file store closes
  }
  engine::SetPrefsStore(engine::SqlitePrefsStore::Open(file).store);
  EXPECT_EQ(Create().DataContainer().LevelNumber(), 7);
  _world = std::make_unique<engine::World>();
  // The store is dropped before the folder is removed, so the database is no longer open when its
  // file is deleted.
  engine::SetPrefsStore(nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(DataManagerTest, SeveralValuesGoInAsOneWriteInEitherStoreAndAKillKeepsNone) {
  UseSettings();
  DataManager& manager = Create();
  // Four passes: each manager with a working store and with one killed before its first write. The
  // managers are older than these stores and still have to reach the current one.
  for (IPrefsManager* store : {&manager.DefaultPrefsManager(), &manager.EncryptedPrefsManager()}) {
    for (const bool killed : {false, true}) {
      SCOPED_TRACE(std::string(store == &manager.DefaultPrefsManager() ? "plain" : "checked") +
                   (killed ? ", killed before the write" : ""));
      auto owned = std::make_unique<engine::test::KillablePrefsStore>();
      // Taken before ownership moves to the engine; the reference is good only until the next
      // SetPrefsStore call.
      engine::test::KillablePrefsStore& prefs = *owned;
      engine::SetPrefsStore(std::move(owned));
      if (killed) prefs.KillAfter(0);
      const std::string text = "größe";
      // The factory chooses the type, not the key: PrefabIndex, an integer to the container,
      // carries a string here.
      const PrefsValue values[] = {PrefsValue::Int(PrefsKey::GemsCount, -12),
                                   PrefsValue::Float(PrefsKey::MasterVolume, 0.75f),
                                   PrefsValue::String(PrefsKey::PrefabIndex, text)};
      store->SetValues(values);
      EXPECT_EQ(prefs.Writes(), killed ? 0 : 1);
      // Each fallback differs from the value written, so a lost write shows: after a kill
      // GemsCount reads 3, otherwise -12. A mixture across the three reads would mean that part of
      // the batch got through.
      EXPECT_EQ(store->GetInt(PrefsKey::GemsCount, 3), killed ? 3 : -12);
      EXPECT_FLOAT_EQ(store->GetFloat(PrefsKey::MasterVolume, 0.5f), killed ? 0.5f : 0.75f);
      EXPECT_EQ(store->GetString(PrefsKey::PrefabIndex, "none"), killed ? "none" : text);
    }
  }
  engine::SetPrefsStore(nullptr);
}

TEST_F(DataManagerTest, TheContainersProgressIsOneWrite) {
  UseSettings();
  DataContainer& data = Create().DataContainer();
  auto owned = std::make_unique<engine::test::KillablePrefsStore>();
  engine::test::KillablePrefsStore& prefs = *owned;
  engine::SetPrefsStore(std::move(owned));
  EXPECT_EQ(data.ReadProgress(), (DataContainer::Progress{1, 0, 0}));  // the defaults
  // The fields run level, gems, prefab index, so 7, 40 and 2 must land in LevelNumber, GemsCount
  // and PrefabIndex. Three different numbers make a swapped pair visible.
  data.SetProgress({7, 40, 2});
  EXPECT_EQ(prefs.Writes(), 1);
  EXPECT_EQ(data.ReadProgress(), (DataContainer::Progress{7, 40, 2}));
  EXPECT_EQ(engine::Prefs().GetInt("LevelNumber"), 7);
  EXPECT_EQ(engine::Prefs().GetInt("GemsCount"), 40);
  EXPECT_EQ(engine::Prefs().GetInt("PrefabIndex"), 2);
  engine::SetPrefsStore(nullptr);
}

TEST_F(DataManagerTest, TheVolumesAreAlwaysRoutedToThePlainStoreAndUndeclaredKeysNowhere) {
  UseSettings();
  DataManager& manager = Create();
  EXPECT_EQ(manager.GetManager(PrefsKey::MasterVolume), &manager.DefaultPrefsManager());
  EXPECT_EQ(manager.GetManager(PrefsKey::MusicVolume), &manager.DefaultPrefsManager());
  // The container can use these keys without a declaration, but routing knows only declared ones,
  // and here the project declares none.
  for (PrefsKey key : {PrefsKey::LevelNumber, PrefsKey::GemsCount, PrefsKey::PrefabIndex}) {
    EXPECT_EQ(manager.GetManager(key), nullptr) << engine::EnumName(key);
  }
}

TEST_F(DataManagerTest, AnEncryptedDeclarationRoutesToTheCheckedStoreWhileTheContainerStaysPlain) {
  // The last argument asks for the checked store. LevelNumber leaves it out and so goes to the
  // plain one.
  UseSettings().customPrefsKeys = {EditorPrefsKey::GetInt("GemsCount", 0, true),
                                   EditorPrefsKey::GetInt("LevelNumber", 1)};
  DataManager& manager = Create();
  EXPECT_EQ(manager.GetManager(PrefsKey::GemsCount), &manager.EncryptedPrefsManager());
  EXPECT_EQ(manager.GetManager(PrefsKey::LevelNumber), &manager.DefaultPrefsManager());
  manager.DataContainer().SetGemsCount(12);
  EXPECT_FALSE(engine::Prefs().HasKey("GemsCount_encryption_check"));
  // The container's 12 went in as a plain entry without a check entry, so the checked store does
  // not accept it and returns the fallback of -1.
  EXPECT_EQ(manager.EncryptedPrefsManager().GetInt(PrefsKey::GemsCount, -1), -1);
}

TEST_F(DataManagerTest, ContainerTypesGiveTheirStores) {
  UseSettings();
  DataManager& manager = Create();
  EXPECT_EQ(manager.GetManager(PrefsContainerType::Open), &manager.DefaultPrefsManager());
  EXPECT_EQ(manager.GetManager(PrefsContainerType::Encrypted), &manager.EncryptedPrefsManager());
  // Values outside the two container types give null instead of falling back to a store.
  EXPECT_EQ(manager.GetManager(static_cast<PrefsContainerType>(2)), nullptr);
  EXPECT_EQ(manager.GetManager(static_cast<PrefsContainerType>(-1)), nullptr);
}

TEST_F(DataManagerTest, AFaultyDeclarationIsReportedAndEndsTheRoutingThere) {
  struct Case {
    const char* what;
    std::vector<EditorPrefsKey> keys;
    const char* logged;
  };
  // In each list the faulty key stands between a good LevelNumber and a good GemsCount, which
  // shows where routing stops. The name match is case-sensitive, and a volume counts as a repeat
  // because the settings declare both volumes themselves. In the last case the repeat asks for
  // encryption, yet the first, plain declaration holds.
  const Case cases[] = {
      {"unknown name",
       {EditorPrefsKey::GetInt("LevelNumber"), EditorPrefsKey::GetInt("levelNumber"),
        EditorPrefsKey::GetInt("GemsCount")},
       "\"levelNumber\" is not a PrefsKey"},
      {"a volume again",
       {EditorPrefsKey::GetInt("LevelNumber"), EditorPrefsKey::GetFloat("MusicVolume"),
        EditorPrefsKey::GetInt("GemsCount")},
       "\"MusicVolume\" is declared twice"},
      {"twice in the list",
       {EditorPrefsKey::GetInt("LevelNumber"), EditorPrefsKey::GetInt("LevelNumber", 0, true),
        EditorPrefsKey::GetInt("GemsCount")},
       "\"LevelNumber\" is declared twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world and an empty log for each case: the previous manager would otherwise still be
    // the instance, and its error could satisfy the check below.
    _world = std::make_unique<engine::World>();
    _log.Sink().Clear();
    UseSettings().customPrefsKeys = c.keys;
    DataManager& manager = Create();
    EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, c.logged));
    EXPECT_EQ(manager.GetManager(PrefsKey::MasterVolume), &manager.DefaultPrefsManager());
    EXPECT_EQ(manager.GetManager(PrefsKey::LevelNumber),
              &manager.DefaultPrefsManager());                    // kept from before
    EXPECT_EQ(manager.GetManager(PrefsKey::GemsCount), nullptr);  // never reached
    manager.DataContainer().SetGemsCount(3);                      // the stores work on
    EXPECT_EQ(manager.DataContainer().GemsCount(), 3);
    manager.EncryptedPrefsManager().SetInt(PrefsKey::PrefabIndex, 4);
    EXPECT_EQ(manager.EncryptedPrefsManager().GetInt(PrefsKey::PrefabIndex), 4);
  }
}

TEST_F(DataManagerTest, TakesItsConverterFromTheJsonServiceWhenCreated) {
  UseSettings().jsonClient =
      test::MakeTemplate("client", R"({"components": [{"type": "BuiltInJsonClient"}]})");
  // Has to exist before the data manager, which looks for its converter while being created.
  JsonManager& json = _world->CreateNode("JsonManager").AddComponent<JsonManager>();
  DataManager& manager = Create();
  // Without this check the comparisons below would also pass with null on both sides.
  ASSERT_NE(json.JsonClient(), nullptr);
  EXPECT_EQ(manager.DefaultJsonConverter(), json.JsonClient().get());
  EXPECT_EQ(manager.DefaultPrefsManager().JsonConverter(), json.JsonClient().get());
  EXPECT_EQ(manager.EncryptedPrefsManager().JsonConverter(), json.JsonClient().get());
}

TEST_F(DataManagerTest, ASecondDataManagerRemovesItsNodeAndTheFirstStays) {
  UseSettings();
  DataManager& first = Create();
  engine::Node& second = _world->CreateNode("Second");
  // A Ref can be asked whether its node is gone; the plain reference must not be used after the
  // step below.
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<DataManager>();
  _world->Step(1.0f / 60.0f);
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(DataManager::Instance(), &first);
  EXPECT_TRUE(first.GetNode().SurvivesSceneLoad());
}

}  // namespace
}  // namespace Plinth
