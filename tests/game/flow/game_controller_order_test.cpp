// The order of StartLevel and Restart, as one golden call log. The camera and the vacuum
// effects are recording stand-ins; at each of their calls the log notes what the controller
// has done so far (the flag, the screens, the counters, the level and machine instances, the
// analytics events sent, game_start among them).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/scene/component_registry.h"
#include "engine/sdk/analytics.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/stored_progress.h"
#include "game/machine/camera_follow.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/gem.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// One list shared by the recording components, the tests and Log(). It lives as long as the test
// program, so SetUp has to empty it or a test would start with the calls of the one before.
std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}

// Names level and machine instances by the order they were first seen.
struct Instances {
  std::vector<const engine::Node*> levels;
  std::vector<const engine::Node*> machines;
  // Gives a node its 1-based place in the list, adding it at the end when it is new. Nodes are
  // told apart by address and never read through. A golden line can then say level=2 for the level
  // built by a restart, whatever its address.
  static size_t Number(std::vector<const engine::Node*>& seen, const engine::Node* node) {
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] == node) return i + 1;
    }
    seen.push_back(node);
    return seen.size();
  }
};

// Kept apart from the call log on purpose: a test may clear the log halfway and the instances keep
// their numbers.
Instances& Seen() {
  static Instances seen;
  return seen;
}

// Writes the game's state at this moment as one line. It needs a running scene, since the
// controller, the screens, the level, the machine and its vacuum are all read without a null
// check. It also has a side effect: a level or machine first seen here takes the next number, so
// where the probes stand decides the numbering.
std::string Probe() {
  GameController& game = *GameController::Instance();
  UIController& hud = *game.UIController();
  auto yes = [](bool value) { return value ? "1" : "0"; };
  std::ostringstream state;
  state << "canPlay=" << yes(GameController::CanPlay) << " start=" << yes(hud.StartScreenEnabled())
        << " win=" << yes(hud.WinScreenEnabled()) << " lose=" << yes(hud.LoseScreenEnabled())
        << " counter=" << yes(hud.ClothCounterShown()) << " clothes=" << hud.ClothCollected()
        << " gems=" << hud.GemsCollected()
        << " level=" << Instances::Number(Seen().levels, game.LevelController()->CurrentLevelNode())
        << " machine=" << Instances::Number(Seen().machines, game.WashingMachine()->machine.Get())
        << " vacuumHeld=" << game.ClothDetector()->Clothes().size()
        << " events=" << engine::Analytics::Events().size()
        << " vy=" << game.WashingMachine()->machineRigidbody->Velocity().y;
  return state.str();
}

class RecordingCamera final : public CameraFollow {
 public:
  // Logs before the real reset runs, so the line shows what the controller had finished by the
  // time it made the call.
  void ResetCamera() override {
    CallLog().push_back("camera.ResetCamera | " + Probe());
    CameraFollow::ResetCamera();
  }
  void ChangeFollowedObject(engine::Node* followed, engine::Node* end) override {
    // Compared with the controller's machine at the time of the call, so "machine" in the log
    // proves that a restart hands the camera the new machine and not the one it replaced.
    const bool newMachine = followed == GameController::Instance()->WashingMachine()->machine.Get();
    CallLog().push_back(std::string("camera.ChangeFollowedObject(") +
                        (newMachine ? "machine" : "other") + ", " + (end ? "end" : "none") + ")");
    CameraFollow::ChangeFollowedObject(followed, end);
  }
};

class RecordingEffects final : public ParticleSystemsController {
 public:
  void StartVacuuming() override {
    CallLog().push_back("effects.StartVacuuming | " + Probe());
    ParticleSystemsController::StartVacuuming();
  }
  // In a restart this probe still sees level 1 and machine 1: the effects are stopped before the
  // old instances are replaced.
  void StopVacuuming() override {
    CallLog().push_back("effects.StopVacuuming | " + Probe());
    ParticleSystemsController::StopVacuuming();
  }
};

}  // namespace
}  // namespace game::test

// Registered under their own names so that the scene text edited in SetUp can ask for them by
// type. The macro stands outside the namespaces, hence the full names.
ENGINE_REGISTER_COMPONENT(game::test::RecordingCamera)
ENGINE_REGISTER_COMPONENT(game::test::RecordingEffects)

namespace game::test {
namespace {

class GameControllerOrderTest : public GameTest {
 protected:
  // Opens the real Game scene with two component types swapped for the recording ones. The swap is
  // made in the text, before parsing, and the level list is set before the scene is instantiated.
  void SetUp() override {
    CallLog().clear();
    Seen() = {};
    std::ifstream file(std::string(WASHER_ASSET_DIR) + "/scenes/Game.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string scene = text.str();
    Replace(scene, "\"type\": \"CameraFollow\"", "\"type\": \"RecordingCamera\"");
    Replace(scene, "\"type\": \"ParticleSystemsController\"", "\"type\": \"RecordingEffects\"");
    auto parsed = engine::Template::Parse(scene, "recorded Game scene", "Game");
    ASSERT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
    _scene = parsed.value();
    // Wardrobe is index 0 and gems index 1, so a replay after a loss and a move onward after a win
    // end on different stored indexes.
    LevelController::UseLevelList({FixtureLevel("wardrobe"), FixtureLevel("gems")});
    engine::Instantiate(*_world, *_scene);
    Step();
  }
  // Changes the first match only, and fails when there is none. A component type renamed in the
  // scene therefore shows up here instead of as a log with calls missing.
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::string Log() const {
    std::string all;
    for (const std::string& line : CallLog()) all += line + "\n";
    return all;
  }
  std::shared_ptr<const engine::Template> _scene;
};

// The log runs from SetUp on, so its first line also shows that opening the scene calls neither
// the camera nor the effects.
TEST_F(GameControllerOrderTest, StartLevelThenALossAndRestart) {
  StoreProgress(3, 20, 0);
  StartLevel();
  CallLog().push_back("after StartLevel | " + Probe());
  Hud().ChangeGemBalance(2);  // two gems picked up during the attempt
  Game().Lose();
  CallLog().push_back("after Lose | " + Probe());
  Game().Restart();
  CallLog().push_back("after Restart | " + Probe());
  // How to read the order: the vacuum starts when play is on and the jump is given (vy=9), but the
  // start screen is still up and game_start is not yet sent (events goes from 1 to 2 afterwards).
  // At the camera reset the new level and machine, the cleared counters and the start screen are
  // already in place.
  EXPECT_EQ(Log(),
            "effects.StartVacuuming | canPlay=1 start=1 win=0 lose=0 counter=0 clothes=5 gems=0 "
            "level=1 machine=1 vacuumHeld=5 events=1 vy=9\n"
            "after StartLevel | canPlay=1 start=0 win=0 lose=0 counter=1 clothes=5 gems=0 "
            "level=1 machine=1 vacuumHeld=5 events=2 vy=9\n"
            "after Lose | canPlay=0 start=0 win=0 lose=1 counter=0 clothes=5 gems=2 level=1 "
            "machine=1 vacuumHeld=5 events=3 vy=9\n"
            "effects.StopVacuuming | canPlay=0 start=0 win=0 lose=1 counter=0 clothes=5 gems=2 "
            "level=1 machine=1 vacuumHeld=5 events=3 vy=9\n"
            "camera.ResetCamera | canPlay=0 start=1 win=0 lose=0 counter=0 clothes=0 gems=0 "
            "level=2 machine=2 vacuumHeld=0 events=3 vy=0\n"
            "camera.ChangeFollowedObject(machine, none)\n"
            "after Restart | canPlay=0 start=1 win=0 lose=0 counter=0 clothes=0 gems=0 level=2 "
            "machine=2 vacuumHeld=0 events=3 vy=0\n");
  // The two gems picked up in the lost attempt are dropped: the store keeps its 20.
  EXPECT_EQ(Progress().GemsCount(), 20);
  EXPECT_EQ(Progress().PrefabIndex(), 0);
}

TEST_F(GameControllerOrderTest, RestartAfterAWinKeepsTheGemsAndMovesOn) {
  StoreProgress(3, 20, 0);
  StartLevel();
  Hud().ChangeGemBalance(2);
  GameController::CanPlay = false;  // the finish, and the win it stores
  // With two levels the index after 0 is 1, which is what the restart is expected to leave stored.
  StoreWin(0, Game().LevelController()->NextLevelIndex());
  Game().Win();
  // Only Restart's own calls are compared. Seen() is left alone: StartLevel's probe already
  // numbered the first level and machine 1, so the fresh ones come out as 2.
  CallLog().clear();
  Game().Restart();
  // Unlike after a loss, the cloth counter is still shown (counter=1), and events stays at the 2
  // reached by StartLevel, so the win adds none.
  EXPECT_EQ(Log(),
            "effects.StopVacuuming | canPlay=0 start=0 win=1 lose=0 counter=1 clothes=5 gems=2 "
            "level=1 machine=1 vacuumHeld=5 events=2 vy=9\n"
            "camera.ResetCamera | canPlay=0 start=1 win=0 lose=0 counter=1 clothes=0 gems=0 "
            "level=2 machine=2 vacuumHeld=0 events=2 vy=0\n"
            "camera.ChangeFollowedObject(machine, none)\n");
  // The 20 stored gems plus the 2 picked up.
  EXPECT_EQ(Progress().GemsCount(), 22);
  EXPECT_EQ(Progress().PrefabIndex(), 1);
}

}  // namespace
}  // namespace game::test
