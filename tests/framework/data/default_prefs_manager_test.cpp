// The plain store: entries named after the keys, defaults, JSON values and their errors.

#include "framework/data/default_prefs_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "framework/data/encrypted_prefs_store.h"
#include "framework/data/json_client.h"

namespace Plinth {
namespace {

using engine::LogLevel;

// Counts the calls that reach it and hands them to the full client.
class CountingConverter final : public IJsonConverter {
 public:
  [[nodiscard]] engine::Result<std::string> SerializeValue(const void* value,
                                                           const JsonType& type) const override {
    // Counting comes before the call, so conversions that fail are counted too.
    ++serializeCalls;
    return _client.SerializeValue(value, type);
  }
  [[nodiscard]] engine::Result<void> DeserializeValue(std::string_view json, void* value,
                                                      const JsonType& type) const override {
    ++deserializeCalls;
    return _client.DeserializeValue(json, value, type);
  }
  // The interface methods are const, so the counters have to be mutable to change inside them.
  mutable int serializeCalls = 0;
  mutable int deserializeCalls = 0;

 private:
  FullJsonClient _client;
};

class DefaultPrefsManagerTest : public ::testing::Test {
 protected:
  // Resetting before and after each test keeps entries from leaking between tests that share the
  // global store. The members below are already constructed when this body runs.
  DefaultPrefsManagerTest() { engine::SetPrefsStore(nullptr); }
  ~DefaultPrefsManagerTest() override { engine::SetPrefsStore(nullptr); }

  engine::LogCapture _log;
  // The fixture keeps its own share of the converter so that tests can read the counters. It must
  // be declared before _store, whose initializer uses it.
  std::shared_ptr<CountingConverter> _converter = std::make_shared<CountingConverter>();
  DefaultPrefsManager _store{_converter};
};

// Without a default argument an absent entry reads as the zero of its type: 0, 0.0f or the empty
// string.
TEST_F(DefaultPrefsManagerTest, AnEmptyStoreReadsTheDefaults) {
  EXPECT_EQ(_store.GetInt(PrefsKey::LevelNumber), 0);
  EXPECT_EQ(_store.GetInt(PrefsKey::LevelNumber, 1), 1);
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MusicVolume), 0.0f);
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MusicVolume, 0.5f), 0.5f);
  EXPECT_EQ(_store.GetString(PrefsKey::GemsCount), "");
  EXPECT_EQ(_store.GetString(PrefsKey::GemsCount, "none"), "none");
  EXPECT_FALSE(_store.HasKey(PrefsKey::GemsCount));
}

TEST_F(DefaultPrefsManagerTest, ValuesLiveUnderTheKeysMemberNames) {
  _store.SetInt(PrefsKey::GemsCount, 12);
  _store.SetFloat(PrefsKey::MasterVolume, 0.75f);
  // A key does not fix the type of its value: PrefabIndex takes a string here as readily as a
  // number elsewhere.
  _store.SetString(PrefsKey::PrefabIndex, "text");
  EXPECT_TRUE(_store.HasKey(PrefsKey::GemsCount));
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, 0), 12);
  EXPECT_EQ(engine::Prefs().GetInt("GemsCount"), 12);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("MasterVolume"), 0.75f);
  EXPECT_EQ(engine::Prefs().GetString("PrefabIndex"), "text");
  _store.DeleteKey(PrefsKey::GemsCount);
  EXPECT_FALSE(_store.HasKey(PrefsKey::GemsCount));
  EXPECT_TRUE(_store.HasKey(PrefsKey::MasterVolume));
}

TEST_F(DefaultPrefsManagerTest, ClearAlsoRemovesTheCheckedStoresEntriesAndEverythingElse) {
  // Both stores write into the same engine::Prefs(), and the checked one adds two companion
  // entries beside its value.
  EncryptedPrefsStore checked(_converter);
  checked.SetInt(PrefsKey::GemsCount, 5);
  _store.SetInt(PrefsKey::LevelNumber, 3);
  engine::Prefs().SetString("someone else", "x");
  // Clear empties the whole underlying store and not just the names of PrefsKey, so it also takes
  // entries that other code put there, such as "someone else".
  _store.Clear();
  for (const char* entry : {"GemsCount", "GemsCount_encryption_check", "GemsCount_used_key",
                            "LevelNumber", "someone else"}) {
    EXPECT_FALSE(engine::Prefs().HasKey(entry)) << entry;
  }
}

TEST_F(DefaultPrefsManagerTest, JsonValuesRoundTripAsText) {
  ASSERT_TRUE(_store.Set(PrefsKey::PrefabIndex, std::vector<int>{4, 5}).ok());
  EXPECT_EQ(engine::Prefs().GetString("PrefabIndex"), "[4,5]");
  EXPECT_EQ(_store.Get<std::vector<int>>(PrefsKey::PrefabIndex).value(), (std::vector<int>{4, 5}));
  // A default given along with a stored value must not displace it.
  EXPECT_EQ(_store.Get<std::vector<int>>(PrefsKey::PrefabIndex, {9}).value(),
            (std::vector<int>{4, 5}));
}

TEST_F(DefaultPrefsManagerTest, AnEmptyTextGivesTheDefaultWithoutAskingTheConverter) {
  EXPECT_EQ(_store.Get<int>(PrefsKey::GemsCount, 8).value(), 8);  // nothing stored
  _store.SetString(PrefsKey::GemsCount, "");
  EXPECT_EQ(_store.Get<int>(PrefsKey::GemsCount, 8).value(), 8);  // the empty text
  // The zero shows that the empty text is caught before conversion. Were it passed on, parsing it
  // as an int would fail instead of giving 8.
  EXPECT_EQ(_converter->deserializeCalls, 0);
}

// A default stands in for a value that is absent, never for one that is damaged. Both forms of Get
// have to fail on the broken text, so a caller can tell the two situations apart.
TEST_F(DefaultPrefsManagerTest, TextThatIsNotTheTypeIsLoggedAndNotTheDefault) {
  _store.SetString(PrefsKey::GemsCount, "{broken");
  for (bool withDefault : {false, true}) {
    SCOPED_TRACE(withDefault ? "with a default" : "without");
    // The count below expects exactly one error per read, so the line from the previous round has
    // to go.
    _log.Sink().Clear();
    engine::Result<int> read = withDefault ? _store.Get<int>(PrefsKey::GemsCount, 8)
                                           : _store.Get<int>(PrefsKey::GemsCount);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
    // The logged line contains the same message that the caller gets in the result.
    EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, read.error()));
  }
  EXPECT_EQ(engine::Prefs().GetString("GemsCount"), "{broken");  // the stored text is untouched
  _log.Sink().Clear();
  EXPECT_FALSE(_store.Get<int>(PrefsKey::LevelNumber).ok());  // nothing stored: "" is no number
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
}

TEST_F(DefaultPrefsManagerTest, WithoutAConverterJsonOperationsFailAndTheRestWorks) {
  DefaultPrefsManager bare(nullptr);
  EXPECT_EQ(bare.JsonConverter(), nullptr);
  EXPECT_FALSE(bare.Set(PrefsKey::GemsCount, 3).ok());
  // The failed Set must not leave an entry behind, not even an empty one.
  EXPECT_FALSE(bare.HasKey(PrefsKey::GemsCount));
  bare.SetString(PrefsKey::GemsCount, "3");
  EXPECT_FALSE(bare.Get<int>(PrefsKey::GemsCount).ok());
  // Nothing is stored under LevelNumber, so the default is returned before a converter is needed.
  // The read above fails because it has the text "3" to parse.
  EXPECT_EQ(bare.Get<int>(PrefsKey::LevelNumber, 2).value(), 2);
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "No JSON converter"));
  bare.SetInt(PrefsKey::LevelNumber, 4);
  EXPECT_EQ(bare.GetInt(PrefsKey::LevelNumber), 4);
}

TEST_F(DefaultPrefsManagerTest, AValueThatCannotBeWrittenLeavesTheEntryAlone) {
  _store.SetString(PrefsKey::GemsCount, "before");
  // A lone 0xff byte is not valid UTF-8, so the string cannot be written as JSON. Serialization
  // has to finish before the entry is touched, which is why "before" survives the failure.
  EXPECT_FALSE(_store.Set(PrefsKey::GemsCount, std::string("\xff")).ok());
  EXPECT_EQ(engine::Prefs().GetString("GemsCount"), "before");
  EXPECT_EQ(_log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace Plinth
