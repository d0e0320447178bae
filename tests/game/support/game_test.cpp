/*
 * Builds the world the game's tests run in and drives it frame by frame. Construction points
 * process-wide engine settings at test data and makes the first world; destruction clears several
 * of them again for the next test. A test stores progress, opens the scene on a level list, then
 * schedules input and steps, and input takes effect only in a step that follows. The game's parts
 * are looked up at each call, not kept.
 */
#include "game_test.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/material.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template.h"
#include "engine/sdk/analytics.h"
#include "framework/data/data_manager.h"
#include "framework/plinth_settings.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"

namespace game::test {

engine::TemplateRef FixtureLevel(std::string_view name) {
  const std::string path =
      std::string(WASHER_TEST_DIR) + "/fixtures/levels/" + std::string(name) + ".json";
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  auto parsed = engine::Template::Parse(text.str(), path, std::string(name));
  // Does not stop the caller: a level that fails to parse marks the test failed and comes back as
  // a reference holding a null template.
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
  return engine::TemplateRef(std::string(name), parsed.ok() ? parsed.value() : nullptr);
}

GameTest::GameTest() {
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  engine::Analytics::ClearRecord();
  engine::Analytics::SetOutboxPath(_dataFolder / "analytics_outbox.jsonl");
  Plinth::PlinthSettings::SetInstance(std::make_shared<Plinth::PlinthSettings>());
  NewWorld();
}

void GameTest::NewWorld(bool keepStore, bool keepParsed) {
  // The old world goes first, so its teardown still meets the caches and the store it ran with.
  _world.reset();
  if (!keepParsed) {
    engine::Templates::ClearCache();
    engine::Resources::ClearCache();
    engine::Materials::ClearCache();
  }
  if (!keepStore) engine::SetPrefsStore(std::make_unique<engine::MemoryPrefsStore>());
  engine::Random::Seed(1);
  // A static flag, so it would otherwise carry over from the previous world.
  GameController::CanPlay = false;
  _world = std::make_unique<engine::World>();
  // The world's input system owns the feed; this pointer is good only until the next NewWorld.
  _input = &engine::InputSystem::Of(*_world).SetFeed(std::make_unique<engine::ScriptedInputFeed>());
  // Made before any scene opens, because StoreProgress writes through it.
  _world->CreateNode("DataManager").AddComponent<Plinth::DataManager>();
}

GameTest::~GameTest() {
  // Runs before the settings below are cleared. The temporary folder is a member and so outlives
  // this body, which lets the outbox path be unset first.
  _world.reset();
  LevelController::UseLevelList({});
  Plinth::PlinthSettings::SetInstance(nullptr);
  engine::SetPrefsStore(nullptr);
  engine::Analytics::SetOutboxPath({});
  GameController::CanPlay = false;
}

void GameTest::StoreProgress(int32_t levelNumber, int32_t gems, int32_t prefabIndex) {
  Progress().SetLevelNumber(levelNumber);
  Progress().SetGemsCount(gems);
  Progress().SetPrefabIndex(prefabIndex);
}

void GameTest::OpenGame(std::vector<std::string> levels) {
  std::vector<engine::TemplateRef> list;
  for (const std::string& name : levels) {
    if (name.starts_with("levels/")) {  // one of the game's own levels
      auto loaded = engine::Templates::Load(name);
      ASSERT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
      list.emplace_back(name, loaded.value());
    } else {
      list.push_back(FixtureLevel(name));
    }
  }
  // Must come before the scene opens, since that is when the game looks for its level.
  LevelController::UseLevelList(std::move(list));
  auto opened = engine::SceneLoader::Of(*_world).OpenNow("Game");
  ASSERT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
  Step();
}

void GameTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) _world->Step(kFrame);
}

void GameTest::StepSeconds(float seconds) {
  // Rounds to the nearest frame: 0.6 s gives 36.5, cut to 36. Without the half, a float product
  // just under a whole number would lose a frame.
  Step(static_cast<int>(seconds * 60.0f + 0.5f));
}

void GameTest::TapNextFrame() {
  _input->Tap(_input->Frame() + 1, {5.0f, 5.0f}, 0);
}

void GameTest::SpaceNextFrame() {
  _input->KeyPress(_input->Frame() + 1, engine::Key::Space);
  _input->KeyRelease(_input->Frame() + 1, engine::Key::Space);
}

void GameTest::StartLevel() {
  Step(10);  // the machine settles on the ground first, as it does before a player taps
  Game().StartLevel();
}

GameController& GameTest::Game() const {
  GameController* game = GameController::Instance();
  EXPECT_NE(game, nullptr);
  return *game;
}

WashingMachineController& GameTest::Machine() const {
  return *Game().WashingMachine();
}

// After a restart this is the new machine's body, so a reference kept from before must not be
// used.
engine::Rigidbody2D& GameTest::Body() const {
  return *Machine().machineRigidbody;
}

ClothDetector& GameTest::Vacuum() const {
  return *Game().ClothDetector();
}

UIController& GameTest::Hud() const {
  return *Game().UIController();
}

Plinth::DataContainer& GameTest::Progress() const {
  return Plinth::DataManager::Instance()->DataContainer();
}

engine::Node& GameTest::LevelNode(std::string_view path) const {
  engine::Node* level = Game().LevelController()->CurrentLevelNode();
  engine::Node* found = level ? level->Find(path) : nullptr;
  EXPECT_NE(found, nullptr) << path;
  // A reference cannot be null, so a missing level or node ends the test by exception, which the
  // test framework reports as a failure.
  if (!found) throw std::runtime_error("no level node " + std::string(path));
  return *found;
}

size_t GameTest::LinesWith(std::string_view text) const {
  size_t count = 0;
  for (const engine::LogLine& line : _log.Lines()) {
    // Counts lines, not occurrences: a line holding the text twice adds one.
    if (line.message.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace game::test
