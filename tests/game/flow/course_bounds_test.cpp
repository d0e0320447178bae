// The course's bounds: a tap lifts the machine up to the level's jump ceiling at most, the
// finish catches a machine at any height the course allows, and a machine that leaves the
// course (far above it, or past the finish) loses the attempt at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/level_settings.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/finish/finish_test_support.h"

namespace game::test {
namespace {

class CourseBoundsTest : public FinishTest {
 protected:
  // Puts the machine at (x, y) moving at velocity, during play.
  void Place(float x, float y, engine::Vec2 velocity) {
    Machine().machine->SetPosition({x, y, 0.0f});
    Body().SetVelocity(velocity);
  }
  [[nodiscard]] float Ceiling() const {
    return Game().LevelController()->CurrentSettings()->JumpCeiling();
  }
  [[nodiscard]] float Fall() const {
    return -engine::Physics2D::Of(*_world).Gravity().y * Body().GravityScale();
  }
};

TEST_F(CourseBoundsTest, ATapLiftsTheMachineUpToTheCeilingAtMost) {
  OpenFinishLine({"flat"});
  StartLevel();
  Step(20);
  ASSERT_FLOAT_EQ(Ceiling(), 6.5f) << "the level keeps the default ceiling";
  const float jump = Machine().JumpForce().y;
  // From the ground and wherever a full jump stays under the ceiling a tap is the full jump;
  // nearer, it rises just to the ceiling; at or above it, not at all.
  for (const float below : {5.79f, 2.0f, 1.0f, 0.5f, 0.0f, -2.0f}) {
    const float from = Ceiling() - below;
    const float apex = std::min(from + jump * jump / (2.0f * Fall()), std::max(Ceiling(), from));
    Place(10.0f, from, {0.0f, 0.0f});
    SpaceNextFrame();
    Step();
    EXPECT_FLOAT_EQ(Body().Velocity().x, 4.5f) << "the tap's forward speed stays";
    float top = Body().Position().y;
    for (int frame = 0; frame < 60 && Body().Velocity().y > 0.0f; ++frame) {
      Step();
      top = std::max(top, Body().Position().y);
    }
    EXPECT_NEAR(top, apex, 0.1f) << below << " under the ceiling";
    EXPECT_LT(top, std::max(Ceiling(), from) + 0.01f) << below << " under the ceiling";
  }
}

TEST_F(CourseBoundsTest, TheFinishCatchesTheMachineAtAnyHeightTheCourseReaches) {
  for (const float height : {0.71f, 6.0f, 12.0f, 18.0f}) {
    NewWorld();
    StoreProgress(3, 0, 0);
    OpenFinishLine();
    const size_t wins = LinesWith("Win on level");
    StartLevel();
    Place(FinishNode().Position().x - 1.5f, height, {4.5f, 0.0f});
    Step(10);
    EXPECT_TRUE(Zone().Finished()) << height;
    EXPECT_EQ(LinesWith("Win on level") - wins, 1u) << height;
    EXPECT_EQ(Progress().LevelNumber(), 4) << height;
  }
}

TEST_F(CourseBoundsTest, AMachineFarAboveOrPastTheFinishLosesAtOnceAndOnce) {
  struct Case {
    const char* where;
    float fromFinish;  // x from the finish area
    float height;
  };
  for (const Case& c :
       {Case{"far above the course", -10.0f, 25.0f}, Case{"far above the start", -40.0f, 60.0f},
        Case{"past the finish", 15.0f, 3.0f}, Case{"past the finish, far above", 15.0f, 40.0f},
        Case{"fallen past the finish", 15.0f, -5.0f}}) {
    NewWorld();
    StoreProgress(3, 7, 0);
    OpenFinishLine();
    const size_t losses = LinesWith("Lose on level");
    StartLevel();
    Place(FinishNode().Position().x + c.fromFinish, c.height, {4.5f, 0.0f});
    Step(2);
    EXPECT_TRUE(Hud().LoseScreenEnabled()) << c.where;
    Step(60);
    EXPECT_EQ(LinesWith("Lose on level") - losses, 1u) << c.where;
    EXPECT_FALSE(Zone().Finished()) << c.where;
    EXPECT_EQ(Progress().LevelNumber(), 3) << c.where;
    EXPECT_EQ(Progress().GemsCount(), 7) << c.where;
  }
}

}  // namespace
}  // namespace game::test
