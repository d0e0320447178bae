// The analytics manager: its log lines, the events that reach the outbox, and the one-instance
// rule that removes only a second manager's own component.

#include "game/analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/outbox.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

using engine::LogLevel;

// Each test attaches managers to a world with AddManager and reads the result from two sides:
// InfoLines gives the Info log, and Outbox gives the records written to a file in the test's own
// folder. The event record, the outbox path, the editor flag and the manager's Instance are static
// and so outlive a world. The constructor and destructor set the path and the flag, and the
// manager goes when its world does.
class AnalyticsManagerTest : public ::testing::Test {
 protected:
  AnalyticsManagerTest() {
    // The record is shared by the whole process, so events left by an earlier test would otherwise
    // be counted in the checks on Events().
    engine::Analytics::ClearRecord();
    engine::Analytics::SetOutboxPath(_folder / "outbox.jsonl");
    AnalyticsManager::SetRunningInEditor(false);
  }
  ~AnalyticsManagerTest() override {
    // The destructor body runs before the members are destroyed, so the outbox path has stopped
    // pointing into _folder by the time the folder goes.
    engine::Analytics::SetOutboxPath({});
    AnalyticsManager::SetRunningInEditor(false);
  }

  AnalyticsManager& AddManager(engine::Node& node, bool hideOnDevice = false,
                               bool hideInEditor = false) {
    // Fields are set before Awake, as a scene load does.
    auto manager = std::make_unique<AnalyticsManager>();
    manager->HideLogsOnDevice = hideOnDevice;
    manager->HideLogsInEditor = hideInEditor;
    // The cast holds because the component just handed over is an AnalyticsManager. A second
    // manager removes itself while being attached, so a caller that adds one must not use the
    // returned reference.
    return static_cast<AnalyticsManager&>(node.AttachComponent(std::move(manager)));
  }

  // What the outbox holds, one short description per line ("custom game_start",
  // "progression start level_7").
  [[nodiscard]] std::vector<std::string> Outbox() const {
    std::vector<std::string> lines;
    engine::Outbox::Contents contents = engine::Outbox::Read(_folder / "outbox.jsonl");
    // A skipped record fails the test here instead of quietly missing from the result.
    EXPECT_EQ(contents.skipped, 0u);
    for (const nlohmann::ordered_json& record : contents.records) {
      // A record with kind "progression", status "start" and levels ["level_7"] becomes
      // "progression start level_7". Parts that are absent add nothing, and a missing kind shows
      // as "?".
      std::string line = record.value("kind", "?");
      if (record.contains("id")) line += " " + record["id"].get<std::string>();
      if (record.contains("status")) line += " " + record["status"].get<std::string>();
      for (const auto& level : record.value("levels", nlohmann::ordered_json::array())) {
        line += " " + level.get<std::string>();
      }
      EXPECT_TRUE(record.contains("time")) << record.dump();
      // The time differs between runs, so only its presence is checked. The fields must be an
      // empty object: a missing entry comes back as null, which does not equal {} and fails too.
      EXPECT_EQ(record.value("fields", nlohmann::ordered_json()), nlohmann::ordered_json::object());
      lines.push_back(line);
    }
    return lines;
  }

  [[nodiscard]] std::vector<std::string> InfoLines() const {
    std::vector<std::string> lines;
    for (const engine::LogLine& line : _log.Lines()) {
      if (line.level == LogLevel::Info) lines.push_back(line.message);
    }
    return lines;
  }

  engine::test::TempFolder _folder;
  engine::LogCapture _log;
  engine::World _world;
};

TEST_F(AnalyticsManagerTest, StartingAndLosingLevelSevenLogsAndSendsBothEvents) {
  AddManager(_world.CreateNode("Analytics"));
  ASSERT_NE(AnalyticsManager::Instance(), nullptr);
  AnalyticsManager::Instance()->SendLevelStartEvent(7);
  AnalyticsManager::Instance()->SendLevelFailEvent(7);

  // The GameStart line comes from attaching the manager alone, since no frame is stepped here.
  // Comparing whole vectors also rules out extra lines and a different order.
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{
                             "***AnalyticsManager: Send event - \"GameStart\"",
                             "***AnalyticsManager: Send event - \"LevelStart:level_7\"",
                             "***AnalyticsManager: Send event - \"LevelFail:level_7\"",
                         }));
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"custom game_start", "progression start level_7",
                                                "progression fail level_7"}));
  const std::vector<engine::AnalyticsEvent>& events = engine::Analytics::Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_FALSE(events[0].value.has_value());
  // The loop starts at 1 because event 0 is the custom game start, which is checked for its value
  // above.
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].levels, std::vector<std::string>{"level_7"}) << "no second or third level";
    EXPECT_FALSE(events[i].score.has_value());
  }
}

TEST_F(AnalyticsManagerTest, CompletingALevelSendsCompleteWithThatLevel) {
  AnalyticsManager& manager = AddManager(_world.CreateNode("Analytics"));
  manager.SendLevelCompleteEvent(7);
  manager.SendLevelCompleteEvent(12);
  EXPECT_TRUE(
      _log.Contains(LogLevel::Info, "***AnalyticsManager: Send event - \"LevelComplete:level_7\""));
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"custom game_start", "progression complete level_7",
                                                "progression complete level_12"}));
}

TEST_F(AnalyticsManagerTest, HiddenLogsDependOnWhereTheGameRuns) {
  struct Case {
    bool inEditor;
    bool hideInEditor;
    bool hideOnDevice;
    bool logged;
  };
  // Only the flag for the place the game runs in counts: hiding in the editor leaves device logs
  // on (third row), and hiding on the device leaves editor logs on (last row).
  const Case cases[] = {
      {false, false, false, true}, {false, false, true, false}, {false, true, false, true},
      {true, false, false, true},  {true, true, false, false},  {true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "editor " << c.inEditor << ", hide in editor "
                                      << c.hideInEditor << ", hide on device " << c.hideOnDevice);
    // A world for each case takes its manager with it at the end of the pass. In a shared world
    // the next manager would be a second one and remove itself.
    engine::World world;
    engine::Analytics::ClearRecord();
    _log.Sink().Clear();
    // This must come before AddManager, because attaching the manager already writes the GameStart
    // line.
    AnalyticsManager::SetRunningInEditor(c.inEditor);
    AnalyticsManager& manager = AddManager(world.CreateNode(), c.hideOnDevice, c.hideInEditor);
    manager.SendLevelStartEvent(3);
    // Two lines are GameStart and LevelStart for level 3.
    EXPECT_EQ(InfoLines().size(), c.logged ? 2u : 0u);
    EXPECT_EQ(engine::Analytics::Events().size(), 2u) << "events go out either way";
  }
}

TEST_F(AnalyticsManagerTest, ASecondManagerRemovesOnlyItsComponentAndSendsNothing) {
  engine::Node& first = _world.CreateNode("First");
  AnalyticsManager& kept = AddManager(first);
  // The two rounds cover a second manager on a node of its own, which ends with none, and one on
  // the node that holds the first, which keeps exactly one.
  for (engine::Node* node : {&_world.CreateNode("Second"), &first}) {
    SCOPED_TRACE(node->Name());
    AddManager(*node);
    EXPECT_EQ(AnalyticsManager::Instance(), &kept);
    EXPECT_EQ(node->GetComponents<AnalyticsManager>().size(), node == &first ? 1u : 0u);
    EXPECT_TRUE(node->ActiveSelf()) << "the node and the rest of it stay";
  }
  EXPECT_EQ(_world.Find("Second") != nullptr, true);
  // Three managers were attached, but only the first one reported a game start.
  EXPECT_EQ(Outbox(), std::vector<std::string>{"custom game_start"});
}

TEST_F(AnalyticsManagerTest, AManagerMadeAfterTheFirstIsGoneSendsGameStartAgain) {
  engine::Node& first = _world.CreateNode("First");
  AddManager(first);
  // The node goes at once, and Instance must be empty without a frame in between, so that the next
  // manager counts as a first one.
  _world.DestroyImmediate(first);
  EXPECT_EQ(AnalyticsManager::Instance(), nullptr);
  AddManager(_world.CreateNode("Next"));
  EXPECT_NE(AnalyticsManager::Instance(), nullptr);
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"custom game_start", "custom game_start"}));
}

}  // namespace
}  // namespace game
