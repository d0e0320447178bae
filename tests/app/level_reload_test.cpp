// --level for a designer: an edit to the level file or to a template it uses shows on the next
// restart; an edit that breaks the file keeps the level as it was and says why.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/material.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/sdk/analytics.h"
#include "framework/data/data_manager.h"
#include "framework/plinth_settings.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "tests/support/temp_folder.h"

namespace washer {
namespace {

using Json = nlohmann::json;
using engine::test::ReadFile;
using engine::test::WriteFile;

// Gives each test a private copy of the assets and a level file beside it, opens the Game scene on
// that file and steps the world by hand. The tests rewrite the JSON on disk, restart, and read the
// names of the live gems to see which content was used. OpenGame must come first, since the other
// helpers work on the world it creates. Asset directory, caches, level list, reload hook and
// preferences are static, so TearDown puts them back for the next test.
class LevelReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The designer's own copy of the content, to edit.
    std::filesystem::copy(WASHER_ASSET_DIR, _folder / "assets",
                          std::filesystem::copy_options::recursive);
    engine::SetAssetDirectory(_folder / "assets");
    // Comes after the switch of directory, so that whatever is loaded next is read from the copy.
    Clear();
    // Preferences stay in memory, so no saved progress carries over from one test to another.
    engine::SetPrefsStore(std::make_unique<engine::MemoryPrefsStore>());
    engine::Analytics::SetOutboxPath(_folder / "analytics_outbox.jsonl");
    _levelPath = (_folder / "my_level.json").string();
    WriteFile(_levelPath, ReadFile(WASHER_ASSET_DIR "/../docs/example_level.json"));
  }
  void TearDown() override {
    // The world goes first, while the level list and the caches its nodes were built from still
    // exist.
    _world.reset();
    game::LevelController::UseLevelList({});
    game::LevelController::ReloadLevelsWith({});
    Clear();
    engine::SetPrefsStore(nullptr);
    engine::Analytics::SetOutboxPath({});
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
  }
  static void Clear() {
    engine::Templates::ClearCache();
    engine::Resources::ClearCache();
    engine::Materials::ClearCache();
    Plinth::PlinthSettings::SetInstance(nullptr);
    // A static flag that would otherwise keep its value from the previous world.
    game::GameController::CanPlay = false;
  }

  // Opens Game on the level file as main() does for --level.
  void OpenGame() {
    auto level = LoadLevelFile(_levelPath);
    ASSERT_TRUE(level.ok()) << (level.ok() ? "" : level.error());
    game::LevelController::UseLevelList({engine::TemplateRef(_levelPath, level.value())});
    // The hook through which a restart reads the file again; the list set above holds only the
    // template as first loaded.
    game::LevelController::ReloadLevelsWith(ReloadLevelFile);
    _world = std::make_unique<engine::World>();
    engine::InputSystem::Of(*_world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
    // The test opens Game directly, so it creates the DataManager node itself, before the scene
    // opens.
    _world->CreateNode("DataManager").AddComponent<Plinth::DataManager>();
    auto opened = engine::SceneLoader::Of(*_world).OpenNow("Game");
    ASSERT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
    Step();
  }
  void Step(int frames = 1) {
    // A fixed step of a sixtieth of a second keeps the run independent of the real clock.
    for (int i = 0; i < frames; ++i) _world->Step(1.0f / 60.0f);
  }
  // What R does: the attempt starts again on a fresh level.
  void Restart() {
    Controller().Restart();
    // The step lets the restarted attempt run a frame before a test looks at the level.
    Step();
  }
  [[nodiscard]] game::GameController& Controller() const {
    engine::Node* node = _world->Find("GameController");
    game::GameController* controller = node ? node->GetComponent<game::GameController>() : nullptr;
    // Throwing fails the test with a reason instead of dereferencing null.
    if (!controller) throw std::runtime_error("no GameController in the Game scene");
    return *controller;
  }
  // The names of the live level's gems.
  [[nodiscard]] std::vector<std::string> Gems() const {
    std::vector<std::string> names;
    engine::Node* level = Controller().LevelController()->CurrentLevelNode();
    engine::Node* gems = level ? level->Find("Gems") : nullptr;
    // A missing level or Gems node gives an empty list, which then fails the comparison in the
    // test.
    for (size_t i = 0; gems && i < gems->ChildCount(); ++i) names.push_back(gems->Child(i)->Name());
    return names;
  }

  // Declared first and so destroyed last, after the world that was loaded from it.
  engine::test::TempFolder _folder;
  std::string _levelPath;
  std::unique_ptr<engine::World> _world;
  engine::LogCapture _log;
};

TEST_F(LevelReloadTest, EditsToTheFileAndItsTemplatesShowOnRestart) {
  OpenGame();
  EXPECT_EQ(Gems(), (std::vector<std::string>{"Gem", "Gem"}));

  Json level = Json::parse(ReadFile(_levelPath));
  // The third child holds the gems. nlohmann reads the nested braces as an object, because each
  // inner pair starts with a string, and {30, 3, 0} as an array.
  level["children"][2]["children"].push_back({{"template", "gem"}, {"position", {30, 3, 0}}});
  WriteFile(_levelPath, level.dump(2));
  Json gem = Json::parse(ReadFile(_folder / "assets/templates/gem.json"));
  gem["name"] = "Jewel";
  WriteFile(_folder / "assets/templates/gem.json", gem.dump(2));

  Restart();
  // The count of three shows that the level file was read again, and the new name on the two old
  // gems as well shows that the template was too.
  EXPECT_EQ(Gems(), (std::vector<std::string>{"Jewel", "Jewel", "Jewel"}));
}

TEST_F(LevelReloadTest, AnEditThatBreaksTheFileKeepsTheLevelAndSaysWhy) {
  OpenGame();
  // Well-formed JSON, but the position has two numbers, so the failure comes from checking the
  // content and can name /children/0/position.
  WriteFile(_levelPath, R"({"name": "Broken", "children": [ {"position": [1, 2]} ]})");
  Restart();
  // The restart still has to produce a playable level, built from the last content that loaded.
  EXPECT_EQ(Gems(), (std::vector<std::string>{"Gem", "Gem"}));
  EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Error, "/children/0/position"));
  EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Error, "playing it as it was"));
}

}  // namespace
}  // namespace washer
