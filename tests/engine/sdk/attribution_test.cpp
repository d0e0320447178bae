// The install-attribution library: the key's form, one shared instance per key, and connects
// recorded in the outbox without the key.

#include "engine/sdk/attribution.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/sdk/analytics.h"
#include "engine/sdk/outbox.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Checks the attribution library through its static interface: which keys it accepts, that a key
// leads to one client, and what Connect writes to the outbox. Clients and the outbox path are
// global, so the fixture resets both around each test and sends records to a temporary folder.
// Both keys are 32 characters long and well formed, and serve only to tell two clients apart.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
constexpr const char* kOtherKey = "0123456789ABCDEF0123456789ABCDEF";

class AttributionTest : public ::testing::Test {
 protected:
  AttributionTest() {
    Attribution::ResetForTests();
    Analytics::SetOutboxPath(_folder / "outbox.jsonl");
  }
  // Runs before _folder is destroyed, so the outbox path is cleared while its folder still exists.
  ~AttributionTest() override {
    Attribution::ResetForTests();
    Analytics::SetOutboxPath({});
  }
  test::TempFolder _folder;
};

TEST_F(AttributionTest, KeysAre32UppercaseLettersOrDigits) {
  // The case with a NUL passes its length, because a string built from the bare literal would end
  // at the NUL and test 31 characters instead.
  const std::pair<std::string, bool> cases[] = {
      {kKey, true},
      {kOtherKey, true},
      {"", false},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", false},    // 31
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false},  // 33
      {"abcdefghijklmnopqrstuvwxyz012345", false},   // lowercase
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-", false},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 ", false},
      {std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\0", 32), false},
      {"ÄBCDEFGHIJKLMNOPQRSTUVWXYZ01234", false},  // 32 bytes, not 32 letters
  };
  for (const auto& [key, wellFormed] : cases) {
    EXPECT_EQ(Attribution::IsWellFormedKey(key), wellFormed) << '"' << key << '"';
    // A malformed key yields a null client, so callers have to check the result before Connect.
    EXPECT_EQ(Attribution::SharedInstance(key) != nullptr, wellFormed) << '"' << key << '"';
  }
}

TEST_F(AttributionTest, OneSharedInstancePerKey) {
  AttributionClient* first = Attribution::SharedInstance(kKey);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Attribution::SharedInstance(kKey), first);
  EXPECT_NE(Attribution::SharedInstance(kOtherKey), first);
}

TEST_F(AttributionTest, ConnectsAreCountedAndWrittenWithoutTheKey) {
  Attribution::SharedInstance(kKey)->Connect();
  Attribution::SharedInstance(kKey)->Connect();
  Attribution::SharedInstance(kOtherKey)->Connect();
  EXPECT_EQ(Attribution::SharedInstance(kKey)->Connects(), 2);
  // Connects() counts for one key and ConnectCount() over both: 2 + 1 = 3.
  EXPECT_EQ(Attribution::ConnectCount(), 3);

  Outbox::Contents contents = Outbox::Read(_folder / "outbox.jsonl");
  ASSERT_EQ(contents.records.size(), 3u);
  EXPECT_EQ(contents.records[1]["kind"], "attribution_connect");
  // Records are in the order of the calls, so index 1 is the second connect of the first key, with
  // that client's count and not the total.
  EXPECT_EQ(contents.records[1]["connects"], 2);
  std::ifstream in(_folder / "outbox.jsonl");
  // Searches the raw bytes of the file, since a look at known fields would miss a key written
  // somewhere else.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text.find(kKey), std::string::npos);
  EXPECT_EQ(text.find(kOtherKey), std::string::npos);
}

}  // namespace
}  // namespace engine
