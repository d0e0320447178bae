// The settings asset: loading, fresh values, the declared keys.

#include "framework/plinth_settings.h"

#include <gtest/gtest.h>

#include "engine/core/paths.h"
#include "framework/data/json_client.h"
#include "framework/haptics/taptic_client.h"
#include "framework_test_support.h"

namespace Plinth {
namespace {

using engine::LogLevel;

// Checks the settings object: what it holds when nothing was loaded, how the shared instance is
// created, replaced and kept, and how preference keys are declared. Instance() loads the asset on
// first use and falls back to fresh values, so a test that wants another asset directory has to
// set it before that call. The key tests build records through the EditorPrefsKey factories and
// look at the list GetPrefsKeys() makes from them.
void ExpectFresh(const PlinthSettings& settings) {
  EXPECT_FALSE(settings.firstSceneConditionEnabled);
  EXPECT_FALSE(settings.firstSceneLoadCondition);
  EXPECT_EQ(settings.firstSceneToLoad, SceneName::InitScene);
  EXPECT_TRUE(settings.sceneEnums.empty());
  EXPECT_TRUE(settings.networkManagerEnabled);
  EXPECT_TRUE(settings.inputManagerEnabled);
  EXPECT_FALSE(settings.frameHooksEnabled);
  EXPECT_TRUE(settings.serviceInitializers.empty());
  EXPECT_FALSE(settings.jsonClient);
  EXPECT_FALSE(settings.tapticEnabled);
  EXPECT_FALSE(settings.tapticClient);
  EXPECT_TRUE(settings.sceneNames.empty());
  EXPECT_TRUE(settings.customPrefsKeys.empty());
  EXPECT_EQ(settings.reachability.probeHost, engine::kDefaultProbeHost);
  EXPECT_EQ(settings.reachability.probePort, engine::kDefaultProbePort);
  EXPECT_TRUE(settings.analyticsEnabled);
}

class PlinthSettingsTest : public test::FrameworkTest {};

TEST_F(PlinthSettingsTest, WithoutAnAssetTheSettingsAreFreshAndKept) {
  std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance();
  ASSERT_NE(settings, nullptr);
  ExpectFresh(*settings);
  EXPECT_EQ(PlinthSettings::Instance(), settings);
  // A missing asset is a normal case and logs nothing, unlike a broken one.
  EXPECT_TRUE(_log.Lines().empty());
}

TEST_F(PlinthSettingsTest, ABrokenAssetIsReportedAndFreshSettingsAreUsed) {
  engine::SetAssetDirectory(test::FixtureDir("broken_settings"));
  std::shared_ptr<PlinthSettings> settings = PlinthSettings::Instance();
  ASSERT_NE(settings, nullptr);
  // No value from the broken asset may remain: the fallback is a complete set of defaults, not a
  // half-filled object.
  ExpectFresh(*settings);
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "PlinthSettings.json"));
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "Garden"));
}

TEST_F(PlinthSettingsTest, SetInstanceReplacesTheHeldSettings) {
  auto mine = std::make_shared<PlinthSettings>();
  PlinthSettings::SetInstance(mine);
  EXPECT_EQ(PlinthSettings::Instance(), mine);
  // Null drops the held settings, so the next Instance() makes new ones. The local pointer keeps
  // the old object alive, so its address cannot be reused and the comparison is reliable.
  PlinthSettings::SetInstance(nullptr);
  EXPECT_NE(PlinthSettings::Instance(), mine);
}

TEST_F(PlinthSettingsTest, DeclaredKeysAreTheTwoVolumesThenTheProjectsKeys) {
  PlinthSettings settings;
  settings.customPrefsKeys = {EditorPrefsKey::GetInt("LevelNumber", 1),
                              EditorPrefsKey::GetBool("GemsCount", true, true)};
  std::vector<EditorPrefsKey> keys = settings.GetPrefsKeys();
  // Two volumes plus two project keys. This must stop the test on failure, since the lines below
  // index up to 3.
  ASSERT_EQ(keys.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(keys[i].dataType, PrefsDataType::Float);
    EXPECT_FLOAT_EQ(keys[i].defaultValueFloat, 1.0f);
    EXPECT_FALSE(keys[i].encrypted);
  }
  EXPECT_EQ(keys[0].name, "MasterVolume");
  EXPECT_EQ(keys[1].name, "MusicVolume");
  EXPECT_EQ(keys[2].name, "LevelNumber");
  EXPECT_EQ(keys[3].name, "GemsCount");
  EXPECT_TRUE(keys[3].encrypted);
  EXPECT_EQ(settings.customPrefsKeys.size(), 2u);  // a new list each time
}

TEST(EditorPrefsKeyTest, FactoriesFillTheRecord) {
  EditorPrefsKey constructed;
  EXPECT_EQ(constructed.name, "KeyName");
  EXPECT_EQ(constructed.dataType, PrefsDataType::Int);
  EXPECT_TRUE(constructed.defaultValuePresent);

  EditorPrefsKey flag = EditorPrefsKey::GetBool("LevelNumber", true);
  EXPECT_EQ(flag.dataType, PrefsDataType::Bool);
  EXPECT_TRUE(flag.defaultValuePresent);
  // A bool is kept in the integer default, true as 1 and false as 0, which is why its stored type
  // is Int while its own type name stays bool.
  EXPECT_EQ(flag.defaultValueInt, 1);
  EXPECT_EQ(flag.PrefsType(), "Int");
  EXPECT_EQ(flag.TypeAsString(), "bool");
  EXPECT_EQ(EditorPrefsKey::GetBool("LevelNumber", false).defaultValueInt, 0);

  EditorPrefsKey text = EditorPrefsKey::GetString("GemsCount");
  // Whether a default was given is told by the flag alone, as the string field can be read either
  // way.
  EXPECT_FALSE(text.defaultValuePresent);
  EXPECT_EQ(text.defaultValueString, "");
  EXPECT_EQ(text.PrefsType(), "String");
  EXPECT_EQ(text.TypeAsString(), "string");

  EXPECT_FALSE(EditorPrefsKey::GetString("GemsCount", nullptr).defaultValuePresent)
      << "a null default is no default";
  EXPECT_FALSE(
      EditorPrefsKey::GetJson("PrefabIndex", "LevelProgress", nullptr).defaultValuePresent);

  EditorPrefsKey json =
      EditorPrefsKey::GetJson("PrefabIndex", "LevelProgress", std::string("{}"), true);
  EXPECT_TRUE(json.IsJson());
  EXPECT_EQ(json.jsonType, "LevelProgress");
  EXPECT_EQ(json.PrefsType(), "String");
  // A JSON key is stored as a string but reports the name of the type it holds.
  EXPECT_EQ(json.TypeAsString(), "LevelProgress");
  EXPECT_EQ(json.defaultValueString, "{}");
  EXPECT_TRUE(json.encrypted);

  EditorPrefsKey number = EditorPrefsKey::GetFloat("MasterVolume", 0.5f);
  EXPECT_EQ(number.PrefsType(), "Float");
  EXPECT_EQ(number.TypeAsString(), "float");
  EXPECT_FLOAT_EQ(number.defaultValueFloat, 0.5f);
  EditorPrefsKey whole = EditorPrefsKey::GetInt("LevelNumber");
  EXPECT_FALSE(whole.defaultValuePresent);
  EXPECT_EQ(whole.TypeAsString(), "int");
  // An explicit 0 counts as a default, while leaving the argument out, as above, does not. Code
  // that tested the number instead of the flag would confuse the two.
  EXPECT_EQ(EditorPrefsKey::GetInt("LevelNumber", 0).defaultValuePresent, true);
}

}  // namespace
}  // namespace Plinth
