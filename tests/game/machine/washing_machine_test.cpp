// The machine's steering: taps, the flip, the fall clamp, the hit lock and its flashes, resets.
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/material.h"
#include "engine/tween/tween_handle.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// Where a flip started at rotation r ends: one full clockwise turn past upright.
float FlipEnd(float r) {
  // The remainder is the signed distance, from -180 to 180, between r and the nearest whole turn,
  // so r minus it is upright and the flip ends one turn below that. From -100 the remainder is
  // -100 and the end is -360; from -200, past half a turn, it is 160 and the end is -720.
  return -std::remainder(r, 360.0f) - 360.0f + r;
}

class WashingMachineTest : public GameTest {
 protected:
  void SetUp() override { OpenGame({"flat"}); }
};

TEST_F(WashingMachineTest, ASecondQuickTapFlipsOnFromTheAngleReachedWithoutAddingSpeed) {
  StartLevel();
  Step(15);
  const float reached = Body().Rotation();
  ASSERT_LT(reached, -1.0f);  // the first flip is under way
  SpaceNextFrame();
  Step();
  EXPECT_FLOAT_EQ(Body().Velocity().x, 4.5f);
  EXPECT_NEAR(Body().Velocity().y, 9.0f, 0.3f);  // set again, one physics step of gravity at most
  StepSeconds(0.6f);
  EXPECT_FALSE(Machine().CurrentTween().IsActive());
  // FlipEnd gives a whole multiple of 360, so this line tells which turn the second flip went on
  // to; the next one holds the upright stop to a hundredth of a degree.
  EXPECT_NEAR(Body().Rotation(), FlipEnd(reached), 2.0f);
  EXPECT_NEAR(std::remainder(Body().Rotation(), 360.0f), 0.0f, 0.01f);
}

TEST_F(WashingMachineTest, AnUprightMachineTurnsExactlyOnce) {
  StartLevel();
  StepSeconds(0.6f);
  EXPECT_NEAR(Body().Rotation(), -360.0f, 0.01f);
}

TEST_F(WashingMachineTest, AFlipStartedWhileTippingOverEndsUprightAndNotTurning) {
  StartLevel();
  StepSeconds(1.5f);  // the first flip is over and the machine stands on the ground
  SpaceNextFrame();
  Step();
  Body().SetAngularVelocity(41.0f);  // the spin it leaves the ground with, tipping over
  StepSeconds(0.6f);
  EXPECT_FALSE(Machine().CurrentTween().IsActive());
  EXPECT_NEAR(std::remainder(Body().Rotation(), 360.0f), 0.0f, 0.01f);
  EXPECT_EQ(Body().AngularVelocity(), 0.0f);
  Step(4);  // still in the air
  EXPECT_TRUE(Machine().GoingUp());
  EXPECT_NEAR(std::remainder(Body().Rotation(), 360.0f), 0.0f, 0.01f);
  EXPECT_EQ(Body().AngularVelocity(), 0.0f);
}

TEST_F(WashingMachineTest, TheFallIsClampedWhileSteeringButNotDuringTheLock) {
  StartLevel();
  Step(20);
  Body().SetVelocity({2.0f, -30.0f});
  Step();
  EXPECT_FLOAT_EQ(Body().Velocity().x, 2.0f);
  EXPECT_FLOAT_EQ(Body().Velocity().y, -15.0f);
  Machine().ReactOnObstacle();
  // Written after the hit, so the fall starts from -30 whatever speed the hit leaves. Gravity then
  // takes it below -30, where the clamp would have cut it to -15.
  Body().SetVelocity({2.0f, -30.0f});
  Step();
  EXPECT_LT(Body().Velocity().y, -30.0f);
}

TEST_F(WashingMachineTest, LandingMidFlipStopsTheTurnAndTheNextTapEndsUpright) {
  StartLevel();
  Step(8);
  Body().SetVelocity({0.0f, -14.0f});  // down before the flip is over
  Step(20);
  EXPECT_FALSE(Machine().CurrentTween().IsPlaying());
  const float stopped = Body().Rotation();
  // A finished turn would stand at -360, so an angle above -300 shows that the landing cut it
  // short.
  EXPECT_GT(stopped, -300.0f);
  Step(30);
  SpaceNextFrame();
  Step();
  const float from = Body().Rotation();
  StepSeconds(0.6f);
  EXPECT_NEAR(Body().Rotation(), FlipEnd(from), 2.0f);
}

TEST_F(WashingMachineTest, AHitLocksSteeringForOneSecondAndFlashesTwice) {
  StartLevel();
  auto body = engine::Materials::Load("MachineBody").value();
  const engine::Color resting = body->GetColor(engine::Material::kEmissionColor);
  Machine().ReactOnObstacle();
  struct Sample {
    int frame;  // frames after the hit
    bool white;
  };
  const Sample samples[] = {{12, false}, {18, true}, {24, false}, {33, true}, {39, false}};
  int at = 0;
  for (const Sample& sample : samples) {
    // Samples count from the hit while Step counts from now, so the steps are 12, 6, 6, 9 and 6
    // frames.
    Step(sample.frame - at);
    at = sample.frame;
    const bool white = body->GetColor(engine::Material::kEmissionColor) == engine::Color::White();
    EXPECT_EQ(white, sample.white) << "frame " << sample.frame;
    if (!sample.white) {
      EXPECT_EQ(body->GetColor(engine::Material::kEmissionColor), resting);
    }
  }
  EXPECT_TRUE(body->IsKeywordEnabled(engine::Material::kEmissionKeyword));
  // 19 more frames reach frame 58, just short of one second. The tap falls in frame 59, and four
  // more frames reach 63, past the release.
  Step(58 - at);
  EXPECT_FALSE(Machine().CanMove());
  SpaceNextFrame();
  const float vy = Body().Velocity().y;
  Step();
  EXPECT_LE(Body().Velocity().y, vy);  // the tap was ignored
  Step(4);
  EXPECT_TRUE(Machine().CanMove());
}

TEST_F(WashingMachineTest, TwoHitsReleaseTheLockOneSecondAfterTheFirst) {
  StartLevel();
  Machine().ReactOnObstacle();
  Step(30);
  Machine().ReactOnObstacle();
  // 62 frames after the first hit but only 32 after the second: a lock restarted by the second hit
  // would still hold here.
  Step(32);
  EXPECT_TRUE(Machine().CanMove());
}

TEST_F(WashingMachineTest, ARestartBuildsAFreshMachineAtTheStartUprightAndAtRest) {
  const engine::Vec3 start = Game().MachineStartPos();
  engine::Ref<engine::Node> first = Machine().machine;
  StartLevel();
  Step(20);
  Game().Restart();
  EXPECT_NE(Machine().machine, first);
  EXPECT_FALSE(Machine().GoingUp());
  EXPECT_EQ(Body().Position(), engine::Vec2(start.x, start.y));
  EXPECT_EQ(Body().Rotation(), 0.0f);
  EXPECT_EQ(Body().Velocity(), engine::Vec2(0.0f));
  // The Ref to the old node is tested after a frame, which gives a deferred destruction time to
  // finish.
  Step();
  EXPECT_FALSE(first);
}

}  // namespace
}  // namespace game::test
