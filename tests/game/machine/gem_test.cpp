// Gems: collected at a touch, counted at once, flown into the machine, taken back by a restart.
#include "game/machine/gem.h"

#include "engine/core/node.h"
#include "engine/fx/particle_system.h"
#include "engine/physics3d/collider.h"
#include "engine/scene/template.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

class GemTest : public GameTest {};

// The stored count of 10 is the baseline: every count below is 10 plus what this attempt
// collected.
TEST_F(GemTest, ATouchedGemCountsAtOnceSparklesBehindAndFliesIn) {
  StoreProgress(1, 10, 0);
  OpenGame({"gems"});
  engine::Ref<engine::Node> gem = LevelNode("Gem");
  // Held from here because the sparkle leaves the gem when it is collected, and a later Find under
  // the gem would miss it.
  engine::Ref<engine::Node> sparkle = gem->Find("Sparkle");
  StartLevel();
  // Stops on the first frame that counts the gem, so the checks below see the moment of the touch.
  // The cap of 90 frames (1.5 s) turns a gem never reached into a failure instead of an endless
  // loop.
  for (int frame = 0; frame < 90 && Progress().GemsCount() == 10; ++frame) Step();
  EXPECT_EQ(Progress().GemsCount(), 11);
  EXPECT_EQ(Hud().GemsCollected(), 1);
  EXPECT_FALSE(gem->GetComponent<engine::Collider>()->Enabled());
  EXPECT_EQ(sparkle->Parent(), nullptr);
  EXPECT_TRUE(sparkle->GetComponent<engine::ParticleSystem>()->IsPlaying());
  EXPECT_EQ(gem->Parent(), Machine().Follower());
  // Brackets the end of the flight: the gem still lives 84 frames after the touch and is gone by
  // frame 96. A Ref turns false once its node is destroyed.
  StepSeconds(1.4f);
  EXPECT_TRUE(gem);
  StepSeconds(0.2f);
  EXPECT_FALSE(gem);
  EXPECT_FALSE(sparkle);
  // Still 11, so arriving in the machine does not count the gem a second time.
  EXPECT_EQ(Progress().GemsCount(), 11);
}

TEST_F(GemTest, APropThrownThroughAGemCollectsItOnce) {
  StoreProgress(1, 10, 0);
  OpenGame({"gems"});
  engine::Ref<engine::Node> gem = LevelNode("Gem");
  auto books = engine::Templates::Load("books");
  ASSERT_TRUE(books.ok()) << books.error();
  engine::Node& prop =
      engine::Instantiate(*_world, *books.value(), {-6.0f, 2.9f, 0.0f}, engine::kIdentity,
                          Game().LevelController()->CurrentLevelNode());
  Step();
  // As the vacuum throws it out: the whole stack, three colliders, through the gem in one step.
  prop.SetPosition(gem->Position() - engine::Vec3(0.0f, 0.3f, 0.0f));
  // Further steps give the stack's other colliders a chance to count the gem again; 12 or more
  // here would mean they did.
  Step(3);
  EXPECT_EQ(Progress().GemsCount(), 11);
  EXPECT_EQ(Hud().GemsCollected(), 1);
}

TEST_F(GemTest, ARestartAfterALossTakesTheAttemptsGemsBack) {
  StoreProgress(1, 10, 0);
  OpenGame({"gems"});
  StartLevel();
  StepSeconds(1.0f);
  // Fatal on purpose: without a collected gem the restart would have nothing to take back, and the
  // checks below would pass for the wrong reason.
  ASSERT_EQ(Progress().GemsCount(), 11);
  Game().Lose();
  Game().Restart();
  // Back to the 10 stored before the attempt, not to zero; only the HUD's count starts again from
  // nothing.
  EXPECT_EQ(Progress().GemsCount(), 10);
  EXPECT_EQ(Hud().GemsCollected(), 0);
  // The rebuilt level has its gem back in place.
  Step();
  EXPECT_TRUE(LevelNode("Gem").GetComponent<engine::Collider>()->Enabled());
}

TEST_F(GemTest, StoppedVacuumEffectsPlayAgainWhenStarted) {
  OpenGame({"flat"});
  ParticleSystemsController& effects = *Game().ParticleSystems();
  auto* suction =
      _world->Find("WashingMachine/Follower/Suction")->GetComponent<engine::ParticleSystem>();
  effects.StartVacuuming();
  EXPECT_TRUE(suction->IsPlaying());
  effects.StopVacuuming();
  EXPECT_FALSE(suction->IsPlaying());
  effects.StartVacuuming();
  EXPECT_TRUE(suction->IsPlaying());
}

TEST_F(GemTest, ParticlesArePulledTowardTheFirstPointBeyondItAndTheSecondOtherwise) {
  OpenGame({"flat"});
  auto made = engine::Template::Parse(R"({
    "name": "Effect",
    "components": [
      { "type": "ParticleSystem", "fields": { "playOnAwake": false, "simulationSpace": "Local",
                                              "shrinkOverLifetime": false } },
      { "type": "ParticleToTarget", "fields": { "firstPos": "First", "secondPos": "Second" } } ],
    "children": [ { "name": "First", "position": [0, 0, 1] },
                  { "name": "Second", "position": [0, 4, -1] } ] })",
                                      "effect");
  ASSERT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
  engine::Node& effect = engine::Instantiate(*_world, *made.value());
  auto& system = *effect.GetComponent<engine::ParticleSystem>();
  engine::Particle beyond;
  beyond.position = {0.0f, 0.0f, 2.0f};
  // Long enough that neither particle dies in the single step below.
  beyond.remainingLifetime = 5.0f;
  engine::Particle before = beyond;
  before.position = {0.0f, 0.0f, 0.0f};
  const engine::Particle live[] = {beyond, before};
  // The system does not play on awake, so these two are the only particles it holds, and the order
  // put in is the order read back.
  system.SetParticles(live);
  Step();
  engine::Particle out[2];
  ASSERT_EQ(system.GetParticles(out), 2);
  // The pull covers distance times frame time: from z 2 to First is 1, so one frame of 1/60 s
  // moves it about 0.0167. From the origin to Second is (0, 4, -1), which gives about 0.0667 up
  // and 0.0167 back.
  EXPECT_NEAR(out[0].position.z, 2.0f - 1.0f * kFrame, 1e-4f);  // toward First (z 1)
  EXPECT_NEAR(out[1].position.y, 4.0f * kFrame, 1e-4f);         // toward Second (y 4)
  EXPECT_NEAR(out[1].position.z, -1.0f * kFrame, 1e-4f);
}

}  // namespace
}  // namespace game::test
