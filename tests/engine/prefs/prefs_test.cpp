// The process-wide current store.

#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Puts back whatever store the process had, so tests do not leak into one another.
class CurrentStoreTest : public ::testing::Test {
 protected:
  // Passing null installs an empty memory store and hands back the old one, so each test starts
  // without keys from an earlier one.
  CurrentStoreTest() : _saved(SetPrefsStore(nullptr)) {}
  // The store a test left installed is handed back here and destroyed, since nothing keeps the
  // result.
  ~CurrentStoreTest() override { SetPrefsStore(std::move(_saved)); }

 private:
  std::unique_ptr<PrefsStore> _saved;
};

TEST_F(CurrentStoreTest, BeforeInstallingAnythingTheCurrentStoreIsInMemory) {
  // The pointer form of dynamic_cast gives null for another type instead of throwing, so a
  // mismatch is an ordinary test failure.
  EXPECT_NE(dynamic_cast<MemoryPrefsStore*>(&Prefs()), nullptr);
  EXPECT_FALSE(Prefs().HasKey("LevelNumber"));
  Prefs().SetInt("LevelNumber", 3);
  EXPECT_EQ(Prefs().GetInt("LevelNumber"), 3);
}

TEST_F(CurrentStoreTest, SetPrefsStoreInstallsTheStoreAndHandsBackThePreviousOne) {
  auto mine = std::make_unique<MemoryPrefsStore>();
  mine->SetString("Name", "mine");
  // Taken before the move below, which leaves mine null.
  PrefsStore* const minePointer = mine.get();
  Prefs().SetString("Name", "default");

  std::unique_ptr<PrefsStore> previous = SetPrefsStore(std::move(mine));
  EXPECT_EQ(&Prefs(), minePointer);
  EXPECT_EQ(Prefs().GetString("Name"), "mine");
  // The replaced store now belongs to the caller and keeps its contents.
  EXPECT_EQ(previous->GetString("Name"), "default");

  std::unique_ptr<PrefsStore> back = SetPrefsStore(nullptr);
  EXPECT_EQ(back.get(), minePointer);
  EXPECT_NE(&Prefs(), minePointer);
  EXPECT_FALSE(Prefs().HasKey("Name")) << "null installs a fresh memory store";
}

TEST_F(CurrentStoreTest, WritesThroughTheInstalledFileStoreReachTheFile) {
  // Declared before the stores that use it, so it is destroyed after the reopened one.
  test::TempFolder folder;
  LogCapture log;
  {
    PrefsOpenResult result = SqlitePrefsStore::Open(folder / "prefs.sqlite3");
    // ASSERT ends the test here, before a failed open could install its result.
    ASSERT_EQ(result.outcome, PrefsOpenOutcome::Opened) << result.error;
    SetPrefsStore(std::move(result.store));
  }
  Prefs().SetInt("GemsCount", 250);
  SetPrefsStore(nullptr);  // closes the file

  // A new store reads the value back, so 250 can only have come from the file.
  PrefsOpenResult reopened = SqlitePrefsStore::Open(folder / "prefs.sqlite3");
  EXPECT_EQ(reopened.store->GetInt("GemsCount"), 250);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
