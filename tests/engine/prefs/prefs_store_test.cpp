// Behaviour every preferences store shares, run against the memory and the SQLite store.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using namespace std::string_literals;

// Runs one set of typed tests against each preferences store, so both must give the same results
// for reads, defaults, type changes, deletes, odd keys and batches. A maker type builds the store,
// the fixture owns the maker, the log capture and the store, and a test reaches the store only
// through the base interface. Every test gets a fresh fixture and so starts from an empty store.
// When a test ends, the fixture also requires that no error was logged, which covers opening the
// store as well as the test's own calls.
struct MemoryStoreMaker {
  std::unique_ptr<PrefsStore> Make() { return std::make_unique<MemoryPrefsStore>(); }
};

// Owns the folder its database lives in, so the maker has to outlive the store it makes.
struct SqliteStoreMaker {
  test::TempFolder folder;
  std::unique_ptr<PrefsStore> Make() {
    PrefsOpenResult result = SqlitePrefsStore::Open(folder / "prefs.sqlite3");
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value.
    EXPECT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    return std::move(result.store);
  }
};

template <typename Maker>
class PrefsStoreTest : public ::testing::Test {
 protected:
  // Relies on the member order below: the maker is built before the store it makes.
  PrefsStoreTest() : _store(_maker.Make()) {}
  ~PrefsStoreTest() override {
    // Nothing in these cases should make a store complain.
    EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
  }

  PrefsStore& Store() { return *_store; }

 private:
  // Declared first so that it already captures while the store is being opened.
  LogCapture _log;
  Maker _maker;
  // Declared last so that it is destroyed first: the SQLite store goes away before the maker
  // removes the folder under it.
  std::unique_ptr<PrefsStore> _store;
};

using StoreMakers = ::testing::Types<MemoryStoreMaker, SqliteStoreMaker>;
class StoreNames {
 public:
  // GoogleTest asks for a name per type and puts it in the suite name, as in
  // PrefsStoreTest/Sqlite, in place of a bare index.
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryStoreMaker> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PrefsStoreTest, StoreMakers, StoreNames);

TYPED_TEST(PrefsStoreTest, IntsRoundTripAcrossTheWholeRange) {
  // The fixture is a base class that depends on the type parameter, so its members are found only
  // through this->.
  PrefsStore& store = this->Store();
  const int32_t values[] = {
      0, 1, -1, 12, -5, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (int32_t value : values) {
    // Every value goes under the same key, so each pass after the first also checks that a write
    // replaces the old value.
    store.SetInt("LevelNumber", value);
    EXPECT_EQ(store.GetInt("LevelNumber"), value);
    // 77 is not among the values, so a store that wrongly fell back to the default would show here
    // even for 0, which the read above cannot tell from a missing key.
    EXPECT_EQ(store.GetInt("LevelNumber", 77), value);
  }
}

TYPED_TEST(PrefsStoreTest, StringsRoundTripByteForByte) {
  PrefsStore& store = this->Store();
  // The s suffix keeps the length of each literal: "nul\0inside\0"s holds 11 bytes, where a plain
  // C string would end after 3.
  const std::string values[] = {
      ""s,
      "plain"s,
      "{\"level\":3,\"gems\":[1,2]}"s,
      "quote ' and \" and \\"s,
      "line\nbreak\ttab"s,
      "nul\0inside\0"s,
      "\xd0\xb3\xd0\xb5\xd0\xbc\xd1\x8b \xf0\x9f\xa7\xba"s,  // Cyrillic and an emoji in UTF-8
      std::string(100000, 'x'),
  };
  for (const std::string& value : values) {
    store.SetString("Text", value);
    EXPECT_EQ(store.GetString("Text"), value);
    // For the empty string this is the read that counts: it must give "" and not the fallback,
    // since a stored empty value is not a missing one.
    EXPECT_EQ(store.GetString("Text", "fallback"), value);
  }
}

TYPED_TEST(PrefsStoreTest, FloatsReadBackBitForBit) {
  PrefsStore& store = this->Store();
  // Kept as bit patterns because comparing floats would hide errors: NaN never equals itself, and
  // -0 equals +0. 16777217 has no exact float, so that entry is really 16777216.
  const uint32_t patterns[] = {
      std::bit_cast<uint32_t>(0.1f),
      std::bit_cast<uint32_t>(0.75f),
      std::bit_cast<uint32_t>(1.0f),
      std::bit_cast<uint32_t>(16777217.0f),
      std::bit_cast<uint32_t>(3.14159265f),
      0x00000000u,  // +0
      0x80000000u,  // -0
      0x00000001u,  // smallest denormal
      0x807fffffu,  // largest negative denormal
      0x00800000u,  // smallest normal
      0x7f7fffffu,  // largest finite
      0xff7fffffu,  // most negative finite
      0x7f800000u,  // +infinity
      0xff800000u,  // -infinity
      0x7fc00000u,  // quiet NaN
      0xffc12345u,  // negative NaN with a payload
      0x7f800001u,  // signalling NaN
  };
  for (uint32_t bits : patterns) {
    store.SetFloat("MusicVolume", std::bit_cast<float>(bits));
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("MusicVolume")), bits)
        << "bits 0x" << std::hex << bits;
    // The default 9.0f is not in the table, so +0 read back here was really stored.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("MusicVolume", 9.0f)), bits)
        << "bits 0x" << std::hex << bits;
  }
}

TYPED_TEST(PrefsStoreTest, MissingKeysGiveTheDefaults) {
  PrefsStore& store = this->Store();
  EXPECT_EQ(store.GetInt("LevelNumber"), 0);
  EXPECT_EQ(store.GetInt("LevelNumber", 1), 1);
  // Compared as bits so that -0 would fail; the plain default is exactly +0.
  EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("MusicVolume")), 0u);
  EXPECT_EQ(store.GetFloat("MusicVolume", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("GemsCount"), "");
  EXPECT_EQ(store.GetString("GemsCount", "none"), "none");
  // Comes after the reads, so it also shows that asking with a default does not store that
  // default.
  EXPECT_FALSE(store.HasKey("LevelNumber"));
}

// Each read of a key that holds another type gives the caller's default, never a conversion.
TYPED_TEST(PrefsStoreTest, ReadingAnotherTypeGivesTheDefault) {
  PrefsStore& store = this->Store();
  // The values are ones a conversion would accept: if "12" were parsed, the integer read of
  // "string" below would give 12 instead of 7.
  store.SetInt("int", 12);
  store.SetFloat("float", 1.0f);
  store.SetString("string", "12");

  EXPECT_EQ(store.GetFloat("int", -2.5f), -2.5f);
  EXPECT_EQ(store.GetFloat("int"), 0.0f);
  EXPECT_EQ(store.GetString("int", "d"), "d");
  EXPECT_EQ(store.GetString("int"), "");

  EXPECT_EQ(store.GetInt("float", 7), 7);
  EXPECT_EQ(store.GetInt("float"), 0);
  EXPECT_EQ(store.GetString("float", "d"), "d");

  EXPECT_EQ(store.GetInt("string", 7), 7);
  EXPECT_EQ(store.GetFloat("string", -2.5f), -2.5f);

  // The wrong-type reads changed nothing.
  EXPECT_EQ(store.GetInt("int"), 12);
  EXPECT_EQ(store.GetFloat("float"), 1.0f);
  EXPECT_EQ(store.GetString("string"), "12");
}

TYPED_TEST(PrefsStoreTest, WritingAnotherTypeReplacesTheValue) {
  PrefsStore& store = this->Store();
  store.SetInt("GemsCount", 40);
  store.SetString("GemsCount", "forty");
  EXPECT_EQ(store.GetString("GemsCount"), "forty");
  // A key holds one value of one type: the 40 must not survive beside the string, so the integer
  // read gives its default.
  EXPECT_EQ(store.GetInt("GemsCount", -1), -1);

  store.SetFloat("GemsCount", 4.5f);
  EXPECT_EQ(store.GetFloat("GemsCount"), 4.5f);
  EXPECT_EQ(store.GetString("GemsCount", "gone"), "gone");

  store.SetInt("GemsCount", 41);
  EXPECT_EQ(store.GetInt("GemsCount"), 41);
  EXPECT_EQ(store.GetFloat("GemsCount", -1.0f), -1.0f);
  EXPECT_TRUE(store.HasKey("GemsCount"));
}

TYPED_TEST(PrefsStoreTest, HasKeySeesEveryTypeAndDeleteKeyRemovesOnlyThatKey) {
  PrefsStore& store = this->Store();
  store.SetInt("LevelNumber", 3);
  store.SetFloat("MasterVolume", 0.25f);
  store.SetString("Name", "");  // an empty string is still a stored value
  EXPECT_TRUE(store.HasKey("LevelNumber"));
  EXPECT_TRUE(store.HasKey("MasterVolume"));
  EXPECT_TRUE(store.HasKey("Name"));

  store.DeleteKey("MasterVolume");
  EXPECT_FALSE(store.HasKey("MasterVolume"));
  // The default differs from the deleted 0.25, so a leftover value would show.
  EXPECT_EQ(store.GetFloat("MasterVolume", 1.0f), 1.0f);
  EXPECT_EQ(store.GetInt("LevelNumber"), 3);
  EXPECT_TRUE(store.HasKey("Name"));

  store.DeleteKey("NeverStored");  // deleting a missing key is harmless
  store.DeleteKey("Name");
  EXPECT_FALSE(store.HasKey("Name"));
  EXPECT_EQ(store.GetString("Name", "default"), "default");
}

TYPED_TEST(PrefsStoreTest, DeleteAllEmptiesTheStoreWhichStaysUsable) {
  PrefsStore& store = this->Store();
  store.SetInt("LevelNumber", 3);
  store.SetInt("LevelNumber_used_key", 4);
  store.SetFloat("MusicVolume", 0.5f);
  store.SetString("GemsCount_encryption_check", "0123456789abcdef0123456789abcdef");

  store.DeleteAll();
  for (const char* key :
       {"LevelNumber", "LevelNumber_used_key", "MusicVolume", "GemsCount_encryption_check"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
  }
  // Gives the default 1, not the 3 stored before the wipe.
  EXPECT_EQ(store.GetInt("LevelNumber", 1), 1);

  store.SetInt("LevelNumber", 8);
  EXPECT_EQ(store.GetInt("LevelNumber"), 8);
  store.DeleteAll();
  store.DeleteAll();  // on an empty store too
  EXPECT_FALSE(store.HasKey("LevelNumber"));
}

// Keys are data, never part of a query: quotes, SQL, wildcards, NULs and unicode are just bytes,
// and keys that differ in any byte (or only in case) are different keys.
TYPED_TEST(PrefsStoreTest, AnyKeyTextIsItsOwnKey) {
  PrefsStore& store = this->Store();
  const std::vector<std::string> keys = {
      ""s,
      " "s,
      "key"s,
      "Key"s,
      "key "s,
      "'"s,
      "\""s,
      "it's \"quoted\""s,
      "'); DROP TABLE prefs; --"s,
      "%"s,
      "_"s,
      "?1"s,
      "a\0b"s,
      "a"s,
      "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"s,  // Cyrillic in UTF-8
      "\xf0\x9f\xa7\xba"s,                  // an emoji in UTF-8
      std::string(5000, 'k'),
  };
  // All keys are written before any is read, so two keys treated as one would show: if "Key" and
  // "key" were the same, "key" would read 103 instead of 102.
  for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int32_t>(i) + 100);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store.HasKey(keys[i])) << "key #" << i;
    EXPECT_EQ(store.GetInt(keys[i]), static_cast<int32_t>(i) + 100) << "key #" << i;
  }
  // Two bytes long, between the stored "a" and "a\0b": neither cutting at the NUL nor matching a
  // prefix may find it.
  EXPECT_FALSE(store.HasKey("a\0"s));
  EXPECT_FALSE(store.HasKey("KEY"));

  store.DeleteKey("a\0b"s);
  EXPECT_FALSE(store.HasKey("a\0b"s));
  // "a" is at index 13, hence 113. Had the delete stopped at the NUL, it would have removed this
  // key instead.
  EXPECT_EQ(store.GetInt("a"), 100 + 13);

  // Typed values of each kind work under an odd key as well.
  store.SetString("'); DROP TABLE prefs; --"s, "still here");
  // The empty key held the integer 100 until now, so this also changes its type.
  store.SetFloat(""s, 0.5f);
  EXPECT_EQ(store.GetString("'); DROP TABLE prefs; --"s), "still here");
  EXPECT_EQ(store.GetFloat(""s), 0.5f);
  EXPECT_EQ(store.GetInt("key"), 102);
}

// A batch applies its changes in order: later changes of a key win, deletes remove, and a key
// may change its type inside one batch.
TYPED_TEST(PrefsStoreTest, BatchWritesApplyEveryChangeInOrder) {
  PrefsStore& store = this->Store();
  // Stored before the batch, so that the batch has an existing key to delete and another to
  // retype.
  store.SetString("Gone", "before");
  store.SetInt("Retyped", 4);
  const std::string text = "nul\0inside"s;
  const PrefsWrite writes[] = {
      PrefsWrite::Int("GemsCount", 12),
      PrefsWrite::String("GemsCount_encryption_check", text),
      PrefsWrite::Float("MusicVolume", -0.0f),
      PrefsWrite::Delete("Gone"),
      PrefsWrite::Delete("NeverThere"),
      PrefsWrite::String("Retyped", "four"),
      PrefsWrite::Int("Twice", 1),
      PrefsWrite::Int("Twice", 2),
      PrefsWrite::String("Back", "x"),
      PrefsWrite::Delete("Back"),
  };
  store.WriteBatch(writes);
  // An empty batch is allowed and leaves the results of the one before it as they were.
  store.WriteBatch({});

  EXPECT_EQ(store.GetInt("GemsCount"), 12);
  EXPECT_EQ(store.GetString("GemsCount_encryption_check"), text);
  // The sign bit is the point: a float comparison would also accept +0.
  EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("MusicVolume", 1.0f)), 0x80000000u);
  EXPECT_FALSE(store.HasKey("Gone"));
  EXPECT_FALSE(store.HasKey("NeverThere"));
  EXPECT_EQ(store.GetString("Retyped"), "four");
  EXPECT_EQ(store.GetInt("Retyped", -1), -1);
  EXPECT_EQ(store.GetInt("Twice"), 2);
  EXPECT_FALSE(store.HasKey("Back"));
}

}  // namespace
}  // namespace engine
