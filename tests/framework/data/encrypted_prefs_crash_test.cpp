// A checked value survives a kill at any moment of its write: the value and its check entries
// are stored together or not at all.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "framework/data/encrypted_prefs_store.h"
#include "tests/support/killed_writer.h"
#include "tests/support/temp_folder.h"

namespace Plinth {
namespace {

namespace fs = std::filesystem;

class EncryptedPrefsCrashTest : public ::testing::Test {
 protected:
  EncryptedPrefsCrashTest() { engine::SetPrefsStore(nullptr); }
  ~EncryptedPrefsCrashTest() override { engine::SetPrefsStore(nullptr); }
};

TEST_F(EncryptedPrefsCrashTest, KillingAWriterOfACheckedIntegerNeverLosesIt) {
  constexpr int kKills = 300;
  engine::test::TempFolder folder;
  const fs::path path = folder / "prefs.sqlite3";
  engine::LogCapture log;
  EncryptedPrefsStore store(nullptr);

  auto open = [&]() -> std::function<void(int32_t)> {
    engine::PrefsOpenResult result = engine::SqlitePrefsStore::Open(path);
    if (result.outcome != engine::PrefsOpenOutcome::Opened) _exit(3);
    engine::SetPrefsStore(std::move(result.store));
    return [&](int32_t value) { store.SetInt(PrefsKey::GemsCount, value); };
  };
  int32_t plainAhead = 0;  // kills after which the plain entry was newer than the checked read
  auto read = [&]() -> int32_t {
    engine::PrefsOpenResult result = engine::SqlitePrefsStore::Open(path);
    EXPECT_EQ(result.outcome, engine::PrefsOpenOutcome::Opened) << result.error;
    engine::SetPrefsStore(std::move(result.store));
    const int32_t checked = store.GetInt(PrefsKey::GemsCount, 0);
    if (engine::Prefs().GetInt("GemsCount") != checked) ++plainAhead;
    engine::SetPrefsStore(nullptr);  // closes the file before the next writer opens it
    return checked;
  };

  const engine::test::KillSummary summary =
      engine::test::KillWriterRepeatedly({kKills, 20261224}, open, read);

  EXPECT_EQ(summary.lost, 0) << "of " << kKills << " kills";
  EXPECT_EQ(plainAhead, 0) << "of " << kKills << " kills";
  EXPECT_GT(summary.writes, kKills);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Plinth
