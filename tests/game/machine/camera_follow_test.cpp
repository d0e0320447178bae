// The camera's follow in play and at the finish, and its reset.
#include "game/machine/camera_follow.h"

#include "engine/core/node.h"
#include "engine/core/world.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// Checks the camera's slow follow during play, its flight to a view point at the finish, and its
// return on restart. Every test starts from the opened level, takes the camera from the game
// controller and compares node positions after a known amount of game time. For the finish, the
// followed object and the view are set first and the mode is changed afterwards, since the flight
// needs to know where it ends.
class CameraFollowTest : public GameTest {
 protected:
  void SetUp() override { OpenGame({"flat"}); }
  CameraFollow& Camera() const { return *Game().CameraFollow(); }
  engine::Node& CameraNode() const { return Camera().GetNode(); }
};

TEST_F(CameraFollowTest, WithSpeedZeroOnlyTheHeightDriftsOnTheGround) {
  SetFields(Camera(), R"({"speed": 0})");
  const engine::Vec3 start = CameraNode().Position();
  // The machine's height cancels out, so the target is simply 2 above the camera's starting
  // height.
  const float target = Machine().machine->Position().y +
                       (start.y - Machine().machine->Position().y) +
                       2.0f;  // resting offset plus the ground lift
  Step(60);
  EXPECT_FLOAT_EQ(CameraNode().Position().x, start.x);
  EXPECT_FLOAT_EQ(CameraNode().Position().z, start.z);
  // One second at 0.25 per second of the way, frame by frame.
  const float expected = target + (start.y - target) * std::pow(1.0f - 0.25f / 60.0f, 60.0f);
  // Each frame closes 0.25 / 60 of the remaining gap. After 60 frames about 0.778 of the gap of 2
  // is left, so the camera has risen by about 0.44.
  EXPECT_NEAR(CameraNode().Position().y, expected, 1e-3f);
}

TEST_F(CameraFollowTest, TheFinishFlightEndsInTheUniformFollowAndALongFrameSnaps) {
  engine::Node& point = _world->CreateNode("Point");
  point.SetPosition({10.0f, 4.0f, 0.0f});
  engine::Node& view = _world->CreateNode("View");
  view.SetPosition({8.0f, 6.0f, -10.0f});
  Camera().ChangeFollowedObject(&point, &view);
  Camera().ChangeCameraMode(CameraMode::EndGame);
  EXPECT_FALSE(Camera().FollowingEnabled());
  EXPECT_TRUE(Camera().LookAtEnabled());
  // The flight is over within 2.1 seconds. Following is then on again and looking is off, though
  // the mode stays EndGame.
  StepSeconds(2.1f);
  EXPECT_EQ(Camera().CurrentMode(), CameraMode::EndGame);
  EXPECT_TRUE(Camera().FollowingEnabled());
  EXPECT_FALSE(Camera().LookAtEnabled());
  const engine::Vec3 atEnd = CameraNode().Position();
  EXPECT_NEAR(glm::length(atEnd - view.Position()), 0.0f, 1e-3f);
  point.SetPosition(point.Position() + engine::Vec3(0.0f, 3.0f, 0.0f));
  _world->GetTime().SetScale(3.0f);
  _world->Step(1.0f / 3.0f);  // one second of game time
  // The camera keeps its offset from the point, so it must make up the point's whole rise of 3 in
  // this one frame without overshooting.
  EXPECT_NEAR(glm::length(CameraNode().Position() - (atEnd + engine::Vec3(0, 3, 0))), 0.0f, 1e-4f);
}

TEST_F(CameraFollowTest, OnlyTheEndGameModeChangesAnything) {
  Camera().ChangeCameraMode(CameraMode::Default);
  EXPECT_TRUE(Camera().FollowingEnabled());
  EXPECT_FALSE(Camera().LookAtEnabled());
  EXPECT_EQ(Camera().CurrentMode(), CameraMode::Default);
}

TEST_F(CameraFollowTest, FollowingWithoutAnEndPointAimsTheFinishAtTheOrigin) {
  engine::Node& view = _world->CreateNode("View");
  view.SetPosition({8.0f, 6.0f, -10.0f});
  // A real view is set first, so the zero read below comes from the null view and not from an
  // untouched default.
  Camera().ChangeFollowedObject(Machine().machine.Get(), &view);
  Camera().ChangeFollowedObject(Machine().machine.Get(), nullptr);
  EXPECT_EQ(Camera().EndGameCameraPos(), engine::Vec3(0.0f));
}

TEST_F(CameraFollowTest, ARestartPutsTheCameraBackAndFollowsTheNewMachine) {
  const engine::Vec3 start{1.8f, 3.2f, -14.0f};  // where the scene puts it
  StartLevel();
  StepSeconds(1.0f);
  EXPECT_NE(CameraNode().Position(), start);
  Game().Restart();
  // Exact equality holds only because no step follows the restart; the next frame's follow would
  // move the camera again.
  EXPECT_EQ(CameraNode().Position(), start);
  EXPECT_EQ(Camera().FollowedObject(), Machine().machine.Get());
}

}  // namespace
}  // namespace game::test
