#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/scene/fields.h"
#include "engine/scene/template.h"
#include "framework/data/data_container.h"
#include "tests/support/temp_folder.h"

namespace engine {
class Rigidbody2D;
}

namespace game {
class ClothDetector;
class GameController;
class UIController;
class WashingMachineController;
}  // namespace game

namespace game::test {

constexpr float kFrame = 1.0f / 60.0f;

// A level of tests/game/fixtures/levels/ by file name without the extension; its nested
// templates are the game's own.
engine::TemplateRef FixtureLevel(std::string_view name);

// Opens the game's own Game scene on fixture levels, headless, over an in-memory store and
// a scripted pointer, and steps it at a fixed 1/60 s.
class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // Throws the world away and makes a fresh one (a new process for the game); keepStore keeps
  // the preferences as they are (the program started again), else they start empty.
  // keepParsed keeps the templates, resources and materials already read (the same files a new
  // process would read again), for tests that start the program many times.
  void NewWorld(bool keepStore = false, bool keepParsed = false);
  // Stores what the player had before the scene opens (a fresh install when not called).
  void StoreProgress(int32_t levelNumber, int32_t gems, int32_t prefabIndex);
  // Opens Game with these fixture levels (or the game's own, "levels/level_01") as its level
  // list; one frame runs the starts.
  void OpenGame(std::vector<std::string> levels);
  void Step(int frames = 1);
  void StepSeconds(float seconds);
  // A press and release in the next frame, away from the HUD.
  void TapNextFrame();
  // Space goes down and up in the next frame.
  void SpaceNextFrame();
  // Lets the machine settle, then starts the level as the start screen's control does.
  void StartLevel();

  [[nodiscard]] GameController& Game() const;
  [[nodiscard]] WashingMachineController& Machine() const;
  [[nodiscard]] engine::Rigidbody2D& Body() const;
  [[nodiscard]] ClothDetector& Vacuum() const;
  [[nodiscard]] UIController& Hud() const;
  [[nodiscard]] Plinth::DataContainer& Progress() const;
  // A node of the live level by path from its root ("Props/Books").
  [[nodiscard]] engine::Node& LevelNode(std::string_view path) const;
  [[nodiscard]] size_t LinesWith(std::string_view text) const;

  // Sets scene-data fields of a component from a JSON object text.
  template <class T>
  static void SetFields(T& component, std::string_view json) {
    auto read = engine::ReadFieldsFromJson(json, component);
    ASSERT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  }

  engine::LogCapture _log;
  engine::test::TempFolder _dataFolder;  // the analytics outbox goes here, not to the user's
  std::unique_ptr<engine::World> _world;
  engine::ScriptedInputFeed* _input = nullptr;
};

}  // namespace game::test
