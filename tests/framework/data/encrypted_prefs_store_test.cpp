// The integrity-checked store: its entry format against independently computed digests,
// tampering, and the value texts.

#include "framework/data/encrypted_prefs_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "framework/data/detail/md5.h"
#include "framework/data/detail/prefs_value_text.h"
#include "framework/data/json_client.h"

namespace Plinth {
namespace {

using Store = EncryptedPrefsStore;

// Builds the text whose MD5 the store keeps, apart from the store's own code, so that a change of
// format there shows up as a failing digest. Input("int", 0, "12") gives "int_", the private key,
// "_", the first table key and "_12". The index is not range checked here, and the value must
// already be in the store's text form: 0.75f goes in as "750".
std::string Input(std::string_view type, size_t index, std::string_view value) {
  return std::string(type) + "_" + std::string(Store::kPrivateKey) + "_" +
         std::string(Store::kKeys[index]) + "_" + std::string(value);
}

// An MD5 digest is 128 bits, so 32 hex digits. Upper case is refused because the store compares
// digests with case, as the tampering test shows.
bool IsLowerHexDigest(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

class EncryptedPrefsStoreTest : public ::testing::Test {
 protected:
  // The fixed seed makes draws from engine::Random repeat from run to run, so a failure that
  // depends on the chosen key index can be reproduced.
  EncryptedPrefsStoreTest() {
    engine::SetPrefsStore(nullptr);
    engine::Random::Seed(7);
  }
  ~EncryptedPrefsStoreTest() override { engine::SetPrefsStore(nullptr); }

  // Reads the index entry past the store. The fallback -100 lies outside 0 to 9, so a missing
  // entry cannot pass for a real index.
  [[nodiscard]] static int32_t UsedKey(const char* name) {
    return engine::Prefs().GetInt(std::string(name) + "_used_key", -100);
  }
  [[nodiscard]] static std::string Check(const char* name) {
    return engine::Prefs().GetString(std::string(name) + "_encryption_check");
  }

  engine::LogCapture _log;
  Store _store{std::make_shared<FullJsonClient>()};
};

TEST(Md5Test, MatchesTheReferenceVectors) {
  // The lengths matter: the empty text is padding alone, and the 80 digits exceed one 64-byte MD5
  // block, so state has to carry over into a second one.
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : vectors) EXPECT_EQ(Md5Hex(text).value(), digest) << text;
}

TEST_F(EncryptedPrefsStoreTest, AWriteStoresTheValueADigestAndTheKeyIndex) {
  _store.SetInt(PrefsKey::GemsCount, 12);
  EXPECT_EQ(engine::Prefs().GetInt("GemsCount", -1), 12);
  const int32_t index = UsedKey("GemsCount");
  // These two stop the test on a bad index, since it is cast to size_t and used to look up the key
  // table below; -1 would become a huge offset.
  ASSERT_GE(index, 0);
  ASSERT_LE(index, 9);
  EXPECT_TRUE(IsLowerHexDigest(Check("GemsCount"))) << Check("GemsCount");
  EXPECT_EQ(Check("GemsCount"), Md5Hex(Input("int", static_cast<size_t>(index), "12")).value());
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, 0), 12);
}

// Entries made outside the program, with digests computed by another MD5 implementation.
TEST_F(EncryptedPrefsStoreTest, AcceptsEntriesDigestedElsewhere) {
  struct Entry {
    const char* name;
    // The alternative held here decides which typed setter stores the value, so literals need the
    // exact type, as in int32_t{-5}.
    std::variant<int32_t, float, std::string> value;
    int32_t index;
    const char* digest;
  };
  const Entry entries[] = {
      {"LevelNumber", int32_t{-5}, 3, "6c51f5c645f833b651d16f330956016d"},           // int -5
      {"MasterVolume", 0.75f, 0, "4388c8b22fea35c45e72f52ea4ecbc90"},                // float 750
      {"PrefabIndex", std::string("hello"), 9, "efdb7e7639eecbef76f4335b87364254"},  // string
      {"MusicVolume", 12345.678f, 6, "0d83f883deb3f787cce8835e99c505ae"},            // 1.234568E+07
      {"GemsCount", int32_t{12}, 0, "41e35b22196a2e1313484f408d47b4d4"},
  };
  for (const Entry& entry : entries) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          // The lambda is compiled once for each alternative of the variant. With a plain if,
          // every setter would have to accept every type, and SetInt with a string would not
          // compile.
          if constexpr (std::is_same_v<T, int32_t>) engine::Prefs().SetInt(entry.name, value);
          if constexpr (std::is_same_v<T, float>) engine::Prefs().SetFloat(entry.name, value);
          if constexpr (std::is_same_v<T, std::string>)
            engine::Prefs().SetString(entry.name, value);
        },
        entry.value);
    engine::Prefs().SetString(std::string(entry.name) + "_encryption_check", entry.digest);
    // The index has to name the table key that went into the digest, or the entry would be refused
    // although its value is right.
    engine::Prefs().SetInt(std::string(entry.name) + "_used_key", entry.index);
  }
  EXPECT_EQ(_store.GetInt(PrefsKey::LevelNumber, 0), -5);
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MasterVolume, 0.0f), 0.75f);
  EXPECT_EQ(_store.GetString(PrefsKey::PrefabIndex, "x"), "hello");
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MusicVolume, 0.0f), 12345.678f);
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, 0), 12);
}

TEST_F(EncryptedPrefsStoreTest, AnEmptyStoreGivesTheCallersDefault) {
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, 5), 5);
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount), 0);
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MasterVolume, 0.5f), 0.5f);
  EXPECT_EQ(_store.GetString(PrefsKey::PrefabIndex, "d"), "d");
  EXPECT_FALSE(_store.HasKey(PrefsKey::GemsCount));
}

TEST_F(EncryptedPrefsStoreTest, TamperedEntriesReadAsTheDefaultAndStayAsTheyAre) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the
    // entries through the global store.
    void (*tamper)();
  };
  // Each case changes just one of the three entries and leaves the other two valid, so the refusal
  // can be traced to that change.
  const Case cases[] = {
      {"value edited", [] { engine::Prefs().SetInt("GemsCount", 13); }},
      {"value stored as another type", [] { engine::Prefs().SetString("GemsCount", "12"); }},
      {"digest edited",
       [] {
         std::string digest = engine::Prefs().GetString("GemsCount_encryption_check");
         // Either branch yields a different hex digit, so the digest is sure to change while
         // keeping its valid form.
         digest[0] = digest[0] == 'a' ? 'b' : 'a';
         engine::Prefs().SetString("GemsCount_encryption_check", digest);
       }},
      {"digest in upper case",
       [] {
         std::string digest = engine::Prefs().GetString("GemsCount_encryption_check");
         for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         engine::Prefs().SetString("GemsCount_encryption_check", digest);
       }},
      {"digest missing", [] { engine::Prefs().DeleteKey("GemsCount_encryption_check"); }},
      {"index changed within the table",
       [] {
         int32_t index = engine::Prefs().GetInt("GemsCount_used_key");
         // The remainder keeps the index inside the table, 9 wrapping to 0, so the read fails on
         // the digest and not on the range.
         engine::Prefs().SetInt("GemsCount_used_key", (index + 1) % 10);
       }},
      {"index 10", [] { engine::Prefs().SetInt("GemsCount_used_key", 10); }},
      {"index -1", [] { engine::Prefs().SetInt("GemsCount_used_key", -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a complete, valid set of entries, free of what the previous tampering
    // left.
    engine::Prefs().DeleteAll();
    _store.SetInt(PrefsKey::GemsCount, 12);
    c.tamper();
    // The snapshot is taken after the tampering and before the read. The value is fetched both as
    // text and as an integer because one case replaces the number with a string.
    const std::string value = engine::Prefs().GetString("GemsCount", "?");
    const int32_t rawValue = engine::Prefs().GetInt("GemsCount", -1);
    const std::string check = Check("GemsCount");
    const int32_t index = UsedKey("GemsCount");
    // The refused read gives the default, and the checks after it show that it neither repairs nor
    // deletes anything.
    EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, 0), 0);
    EXPECT_EQ(engine::Prefs().GetString("GemsCount", "?"), value);
    EXPECT_EQ(engine::Prefs().GetInt("GemsCount", -1), rawValue);
    EXPECT_EQ(Check("GemsCount"), check);
    EXPECT_EQ(UsedKey("GemsCount"), index);
  }
  // Refusals are silent: a caller sees the default and finds no log line that tells tampering from
  // absence.
  EXPECT_TRUE(_log.Lines().empty());
}

TEST_F(EncryptedPrefsStoreTest, AMissingIndexCountsAsIndexZero) {
  engine::Prefs().SetInt("GemsCount", 12);
  engine::Prefs().SetString("GemsCount_encryption_check", Md5Hex(Input("int", 0, "12")).value());
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, -1), 12);
}

// HasKey and the reads can disagree. A value written without the store counts as present, yet it
// reads as the default because no digest vouches for it.
TEST_F(EncryptedPrefsStoreTest, APlainValueHasNoValidCompanions) {
  engine::Prefs().SetInt("GemsCount", 12);
  EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, 5), 5);
  EXPECT_TRUE(_store.HasKey(PrefsKey::GemsCount));  // only the value entry counts
}

// A change that stays within the same thousandth goes unnoticed: 0.7504 times 1000 is 750.4, which
// rounds down to 750 and matches the old digest. The read then returns the stored 0.7504, not the
// rounded form. With 0.76 the text becomes "760" and the default comes back.
TEST_F(EncryptedPrefsStoreTest, FloatsAreCheckedInThousandthsRoundedDown) {
  _store.SetFloat(PrefsKey::MasterVolume, 0.75f);
  const auto index = static_cast<size_t>(UsedKey("MasterVolume"));
  EXPECT_EQ(Check("MasterVolume"), Md5Hex(Input("float", index, "750")).value());
  engine::Prefs().SetFloat("MasterVolume", 0.7504f);  // still 750
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MasterVolume, -1.0f), 0.7504f);
  engine::Prefs().SetFloat("MasterVolume", 0.76f);  // 760
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MasterVolume, -1.0f), -1.0f);
}

// The text is the value times 1000, rounded down, then written with at most seven significant
// digits. 1234.567 becomes 1234567 and stays plain; 12345.678 becomes 12345678, which needs eight
// digits and turns into 1.234568E+07. From there on the check is coarser than a thousandth. Any
// change to this text makes digests already stored for such values fail.
TEST(PrefsValueTextTest, FloatTextFollowsTheGeneralNumericFormat) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.75f, "750"},
      {1.0f, "1000"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {-0.0001f, "-1"},  // closer to zero than a thousandth, rounded down
      {0.0009f, "0"},
      {-2.5f, "-2500"},
      {0.76f, "760"},          // multiplied in float arithmetic: 759.99999 rounds to 760
      {1234.567f, "1234567"},  // seven digits stay plain
      {-1234.567f, "-1234567"},
      {12345.678f, "1.234568E+07"},
      {-12345.678f, "-1.234568E+07"},
      {10000.0f, "1E+07"},
      {12345.665f, "1.234567E+07"},  // the product is 12345665: halves round away from zero
      {1.0e30f, "1E+33"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.value;
  EXPECT_EQ(IntText(-5), "-5");
  EXPECT_EQ(IntText(0), "0");
  // The smallest int32_t has no positive counterpart, so code that negates before formatting would
  // overflow here.
  EXPECT_EQ(IntText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST_F(EncryptedPrefsStoreTest, EveryKindOfValueReadsBack) {
  _store.SetInt(PrefsKey::LevelNumber, -5);
  _store.SetFloat(PrefsKey::MusicVolume, 12345.678f);
  // The umlaut and the sharp s take more than one byte in UTF-8, so this also covers text whose
  // byte count differs from its character count.
  _store.SetString(PrefsKey::PrefabIndex, "größe");
  EXPECT_EQ(_store.GetInt(PrefsKey::LevelNumber), -5);
  EXPECT_FLOAT_EQ(_store.GetFloat(PrefsKey::MusicVolume), 12345.678f);
  EXPECT_EQ(_store.GetString(PrefsKey::PrefabIndex), "größe");
  const auto index = static_cast<size_t>(UsedKey("PrefabIndex"));
  EXPECT_EQ(Check("PrefabIndex"), Md5Hex(Input("string", index, "größe")).value());
}

// An empty string written through the store has a valid digest and counts as a real value, so
// GetString returns it and not "d". The typed Get treats empty text as nothing to parse and takes
// its default 9.
TEST_F(EncryptedPrefsStoreTest, TheEmptyStringPassesTheCheckButJsonReadsTakeTheDefault) {
  _store.SetString(PrefsKey::GemsCount, "");
  EXPECT_EQ(_store.GetString(PrefsKey::GemsCount, "d"), "");
  EXPECT_EQ(_store.Get<int>(PrefsKey::GemsCount, 9).value(), 9);
}

TEST_F(EncryptedPrefsStoreTest, DeleteKeyRemovesAllThreeEntries) {
  _store.SetInt(PrefsKey::GemsCount, 1);
  _store.DeleteKey(PrefsKey::GemsCount);
  EXPECT_FALSE(_store.HasKey(PrefsKey::GemsCount));
  // The entries are looked up directly because the store's HasKey sees only the value entry and
  // would miss leftover companions.
  for (const char* entry : {"GemsCount", "GemsCount_encryption_check", "GemsCount_used_key"}) {
    EXPECT_FALSE(engine::Prefs().HasKey(entry)) << entry;
  }
}

TEST_F(EncryptedPrefsStoreTest, EachWriteDrawsANewIndex) {
  std::set<int32_t> indices;
  std::set<std::string> digests;
  // Twenty writes over ten possible indices must repeat some of them, which is what gives the
  // comparison of the two set sizes its meaning.
  for (int i = 0; i < 20; ++i) {
    _store.SetInt(PrefsKey::GemsCount, 3);
    indices.insert(UsedKey("GemsCount"));
    digests.insert(Check("GemsCount"));
    EXPECT_EQ(_store.GetInt(PrefsKey::GemsCount, -1), 3);
  }
  // More than one index proves that it is not fixed; a single draw may still repeat the one before
  // it.
  EXPECT_GT(indices.size(), 1u);
  // For the same value the digest depends on the index alone, so there is exactly one digest for
  // each index drawn.
  EXPECT_EQ(digests.size(), indices.size());
  for (int32_t index : indices) EXPECT_TRUE(index >= 0 && index <= 9) << index;
}

TEST_F(EncryptedPrefsStoreTest, JsonValuesAreCheckedStringsAndErrorsGoBackUnlogged) {
  ASSERT_TRUE(_store.Set(PrefsKey::PrefabIndex, std::vector<int>{1, 2}).ok());
  const auto index = static_cast<size_t>(UsedKey("PrefabIndex"));
  // JSON goes through the string path, so the digest carries the type "string" and covers the
  // serialized text.
  EXPECT_EQ(Check("PrefabIndex"), Md5Hex(Input("string", index, "[1,2]")).value());
  EXPECT_EQ(_store.Get<std::vector<int>>(PrefsKey::PrefabIndex).value(), (std::vector<int>{1, 2}));

  engine::Prefs().SetString("PrefabIndex", "[1,3]");  // tampered: the converter is handed ""
  EXPECT_FALSE(_store.Get<std::vector<int>>(PrefsKey::PrefabIndex).ok());
  // With a default, the refused text counts as empty and gives {7} without an error, so tampering
  // looks like absence here.
  EXPECT_EQ(_store.Get<std::vector<int>>(PrefsKey::PrefabIndex, {7}).value(),
            (std::vector<int>{7}));
  _store.SetString(PrefsKey::GemsCount, "not json");
  // This text passes the digest check but does not parse, so the read fails even though a default
  // is given.
  EXPECT_FALSE(_store.Get<int>(PrefsKey::GemsCount, 4).ok());
  // The plain store logs such conversion errors itself; this one leaves reporting them to the
  // caller.
  EXPECT_TRUE(_log.Lines().empty());
}

// The private key and the table are part of the stored format. Changing a key, or the order of the
// table, would make existing digests fail and their values read as defaults.
TEST_F(EncryptedPrefsStoreTest, TheKeyMaterialHasItsFixedForm) {
  EXPECT_EQ(Store::kPrivateKey.size(), 20u);
  // The set merges equal keys, so ten entries mean that no two are the same. With a repeated key,
  // moving the index from one copy to the other would still pass the check.
  std::set<std::string_view> distinct(Store::kKeys.begin(), Store::kKeys.end());
  EXPECT_EQ(distinct.size(), 10u);
}

}  // namespace
}  // namespace Plinth
