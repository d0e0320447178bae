// The attribution tracker: connects at start and on each return from the background, one
// tracker across scene loads, and the key taken from configuration and never shown.

#include "game/analytics/attribution_tracker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/attribution.h"
#include "game/analytics/attribution_key.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

using engine::LogLevel;

// The malformed keys further down are this one with a single change: lower case letters, a dash as
// the last character, or one more digit, which makes 33 characters.
constexpr const char* kKey = "K3Y0F32UPPERCASELETTERSANDDIGIT5";
static_assert(std::char_traits<char>::length(kKey) == 32);

// Gives a test its own data folder, outbox, log capture and world. The attribution service, the
// data directory and the environment belong to the whole process, so the constructor and the
// destructor both set them back, and no key or connect count passes from one test to the next.
class AttributionTrackerTest : public ::testing::Test {
 protected:
  // The variable is unset too, so a key in the environment of the test run cannot decide a result.
  AttributionTrackerTest() {
    engine::Attribution::ResetForTests();
    engine::SetDataDirectory(_folder.Path());  // for the key file
    engine::Analytics::SetOutboxPath(_folder / "outbox.jsonl");
    ::unsetenv(kVariable.c_str());
  }
  // Runs while the members still exist, so the process stops using paths inside the folder before
  // _folder is destroyed.
  ~AttributionTrackerTest() override {
    ::unsetenv(kVariable.c_str());
    engine::Attribution::ResetForTests();
    engine::Analytics::SetOutboxPath({});
    engine::SetDataDirectory(_previousData);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) _world.Step(1.0f / 60.0f);
  }

  // Everything the key could leak into: the log and the outbox.
  void ExpectKeyNowhere(const std::string& key) {
    // An empty string is found at position 0 of every text, so without this return the checks
    // below would fail on any log line.
    if (key.empty()) return;
    for (const engine::LogLine& line : _log.Lines()) {
      EXPECT_EQ(line.message.find(key), std::string::npos) << line.message;
    }
    // If no outbox was written, the stream does not open, the text is empty and the check passes.
    std::ifstream in(_folder / "outbox.jsonl");
    const std::string outbox{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(outbox.find(key), std::string::npos);
  }

  const std::string kVariable{kAttributionKeyVariable};
  // Initialised before the constructor's body changes the directory, so it holds the one to put
  // back.
  const std::filesystem::path _previousData = engine::DataDirectory();
  engine::test::TempFolder _folder;
  engine::LogCapture _log;
  // Declared last so that it is destroyed first: its components end while the log is still
  // captured and the folder still exists.
  engine::World _world;
};

TEST_F(AttributionTrackerTest, ConnectsAtStartAndOnEachReturnFromTheBackground) {
  ::setenv(kVariable.c_str(), kKey, 1);
  _world.CreateNode("AttributionTracker").AddComponent<AttributionTracker>();
  EXPECT_EQ(engine::Attribution::ConnectCount(), 0) << "not before it starts";
  Step();
  EXPECT_EQ(engine::Attribution::ConnectCount(), 1);
  // One connect at the start and one for each of these two rounds make the 3 expected below.
  for (int round = 0; round < 2; ++round) {
    _world.SetApplicationPaused(true);
    Step();
    _world.SetApplicationPaused(false);
    Step();
  }
  EXPECT_EQ(engine::Attribution::ConnectCount(), 3);
  // The same count on this key's instance shows that no connect went to an instance of another
  // key.
  EXPECT_EQ(engine::Attribution::SharedInstance(kKey)->Connects(), 3);
  EXPECT_EQ(_log.Count(LogLevel::Warning), 0u);
  ExpectKeyNowhere(kKey);
}

TEST_F(AttributionTrackerTest, OneTrackerSurvivesSceneLoadsAndALaterCopyRemovesItsNode) {
  ::setenv(kVariable.c_str(), kKey, 1);
  engine::Node& first = _world.CreateNode("AttributionTracker");
  AttributionTracker& tracker = first.AddComponent<AttributionTracker>();
  EXPECT_TRUE(first.SurvivesSceneLoad());
  engine::Node& second = _world.CreateNode("Copy");
  second.AddComponent<AttributionTracker>();
  EXPECT_EQ(AttributionTracker::Instance(), &tracker);
  // The copy's node is already gone here, before any frame has run.
  EXPECT_EQ(_world.Find("Copy"), nullptr);
  // Takes the scene's nodes away as a load would; the first node stays because it is marked to
  // survive.
  _world.DestroySceneNodes();
  EXPECT_EQ(AttributionTracker::Instance(), &tracker);
  // The first frame of this test, and so the first chance to connect: a count of 1 leaves no room
  // for the copy.
  Step();
  EXPECT_EQ(engine::Attribution::ConnectCount(), 1) << "the copy never connects";
}

// No key at all is how a build without the service runs: one information line. A key given
// but unusable is one warning. Either way the line comes once, however often the game resumes.
TEST_F(AttributionTrackerTest, AMissingOrMalformedKeyIsOneLineAndNeverConnects) {
  struct Case {
    const char* what;
    const char* variable;  // nullptr: not set
    const char* file;      // nullptr: no file
    const char* warning;   // a part of the one line
    LogLevel level;
  };
  // A file holding only a line end counts as a key given but unusable, so it warns, while having
  // no file at all gives the information line.
  const Case cases[] = {
      {"nothing configured", nullptr, nullptr, "no install-attribution key is configured",
       LogLevel::Info},
      {"too short", "ABC123", nullptr, "malformed", LogLevel::Warning},
      {"lowercase", "k3y0f32uppercaselettersanddigit5", nullptr, "malformed", LogLevel::Warning},
      {"a symbol", "K3Y0F32UPPERCASELETTERSANDDIGIT-", nullptr, "malformed", LogLevel::Warning},
      {"too long in the file", nullptr, "K3Y0F32UPPERCASELETTERSANDDIGIT55\n", "malformed",
       LogLevel::Warning},
      {"empty file", nullptr, "\n", "malformed", LogLevel::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the service, the log and the folder, so what the previous one left is
    // cleared; the count of exactly one line below depends on it.
    engine::Attribution::ResetForTests();
    _log.Sink().Clear();
    // Removing a file that is not there only returns false, so cases without one need no check.
    std::filesystem::remove(_folder / std::string(kAttributionKeyFile));
    if (c.variable) {
      ::setenv(kVariable.c_str(), c.variable, 1);
    } else {
      ::unsetenv(kVariable.c_str());
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tracker starts.
    if (c.file) std::ofstream(_folder / std::string(kAttributionKeyFile)) << c.file;
    {
      // Each case has a world that ends before the next one begins; a tracker left alive would
      // make the next a later copy, which removes its own node.
      engine::World world;
      world.CreateNode("AttributionTracker").AddComponent<AttributionTracker>();
      world.Step(1.0f / 60.0f);
      for (int resume = 0; resume < 3; ++resume) {
        world.SetApplicationPaused(true);
        world.SetApplicationPaused(false);
        world.Step(1.0f / 60.0f);
      }
    }
    EXPECT_EQ(engine::Attribution::ConnectCount(), 0);
    // An assert, because front() below needs a line to be there.
    ASSERT_EQ(_log.Lines().size(), 1u);
    EXPECT_EQ(_log.Lines().front().level, c.level);
    EXPECT_TRUE(_log.ContainsSubstring(c.level, c.warning));
    EXPECT_TRUE(_log.ContainsSubstring(c.level, "attribution is off"));
    ExpectKeyNowhere(c.variable ? c.variable : "");
    // The line end is stripped because a leaked key could stand in the log without it; "\n"
    // becomes empty and is skipped.
    std::string fileKey = c.file ? c.file : "";
    while (!fileKey.empty() && fileKey.back() == '\n') fileKey.pop_back();
    ExpectKeyNowhere(fileKey);
  }
}

// A key file planted as a link to a file elsewhere is not read, even when what it points to
// holds a well-formed key.
TEST_F(AttributionTrackerTest, AKeyFileThatIsALinkIsNotRead) {
  engine::test::TempFolder outside;
  std::ofstream(outside / "key") << kKey << "\n";
  const std::filesystem::path file = _folder / std::string(kAttributionKeyFile);
  std::filesystem::create_symlink(outside / "key", file);
  // The fixture has unset the variable, so the link is the only place a key could come from.
  engine::Result<std::string> key = ReadAttributionKey();
  ASSERT_FALSE(key.ok());
  EXPECT_NE(key.error().find(file.string() + " is a symbolic link"), std::string::npos)
      << key.error();
  EXPECT_NE(key.error().find("attribution is off"), std::string::npos) << key.error();
}

TEST_F(AttributionTrackerTest, TheKeyComesFromTheEnvironmentBeforeTheDataFolder) {
  constexpr const char* kFileKey = "FILEKEY0000000000000000000000000";
  // The spaces before the key and the line end after it must not reach the value, which is
  // compared with the bare key.
  std::ofstream(_folder / std::string(kAttributionKeyFile)) << "  " << kFileKey << "\r\n";
  engine::Result<std::string> fromFile = ReadAttributionKey();
  ASSERT_TRUE(fromFile.ok()) << fromFile.error();
  EXPECT_EQ(fromFile.value(), kFileKey);
  ::setenv(kVariable.c_str(), kKey, 1);
  // The file is still in place, so both sources hold a usable key and the variable wins.
  engine::Result<std::string> fromVariable = ReadAttributionKey();
  ASSERT_TRUE(fromVariable.ok());
  EXPECT_EQ(fromVariable.value(), kKey);
}

}  // namespace
}  // namespace game
