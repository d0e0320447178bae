// Particle effects: emission, bursts, play and stop, and reading and writing live particles.

#include "engine/fx/particle_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/core.h"
#include "engine/scene/scene.h"

namespace engine::test {
namespace {

// Drives particle effects through whole world steps and checks the particles they leave, mostly by
// count, position and remaining lifetime. The fixture attaches an effect with its rate at zero, so
// a test gets particles from Emit, from SetParticles, or from bursts and a rate it sets before
// Play. Run advances the world in steps of kFrame, and Live copies the current particles out.
// Those copies are detached: a change reaches the effect when it is handed back through
// SetParticles. Counts are exact where no rate is involved and get a tolerance where one is.
constexpr float kFrame = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
 protected:
  // An effect that only emits when told to, with long-lived particles.
  ParticleSystem& AddEffect(bool playOnAwake = false) {
    Node& node = world.CreateNode("Effect");
    auto effect = std::make_unique<ParticleSystem>();
    // Set before AttachComponent, because an effect with this on is already playing when attaching
    // returns.
    effect->playOnAwake = playOnAwake;
    effect->emissionRate = 0.0f;
    // Ten seconds outlast the longest run here, 1.6 seconds, so a count equals what was emitted
    // unless a test shortens this.
    effect->startLifetime = 10.0f;
    effect->SetMaxParticles(50);
    return static_cast<ParticleSystem&>(node.AttachComponent(std::move(effect)));
  }
  void Run(float seconds) {
    // Adding kFrame as a float drifts, so the small margin stops a sum just under the target from
    // causing one more step: 0.6 seconds gives 36 steps, not 37.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) world.Step(kFrame);
  }
  std::vector<Particle> Live(const ParticleSystem& effect) {
    std::vector<Particle> out(static_cast<size_t>(effect.MaxParticles()));
    // GetParticles runs while the buffer still has room for the maximum; the resize then cuts it
    // to the count returned.
    out.resize(static_cast<size_t>(effect.GetParticles(out)));
    return out;
  }
  World world;
};

TEST_F(ParticleSystemTest, AnAbsurdParticleCountIsCappedWithAWarning) {
  // Made before the oversized request, so that its warning falls within the capture.
  LogCapture log;
  ParticleSystem& effect = AddEffect();
  effect.SetMaxParticles(1'000'000'000);
  EXPECT_EQ(effect.MaxParticles(), ParticleSystem::kParticleLimit);
  EXPECT_TRUE(
      log.ContainsSubstring(LogLevel::Warning, "maxParticles 1000000000 is more than 100000"));
}

TEST_F(ParticleSystemTest, ReadModifyWriteRoundTrip) {
  ParticleSystem& effect = AddEffect();
  effect.Emit(5);
  std::vector<Particle> particles = Live(effect);
  ASSERT_EQ(particles.size(), 5u);
  for (size_t i = 0; i < particles.size(); ++i) {
    // A different x per particle shows up any change of order on the way in and out.
    particles[i].position = Vec3(static_cast<float>(i), 2.0f, -1.0f);
    particles[i].velocity = Vec3(0.0f);
    particles[i].color = Color::Green();
  }
  effect.SetParticles(particles);

  std::vector<Particle> read = Live(effect);
  ASSERT_EQ(read.size(), 5u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].position, particles[i].position);
    EXPECT_EQ(read[i].color, Color::Green());
    EXPECT_EQ(read[i].remainingLifetime, particles[i].remainingLifetime);
  }
  // The written state is what the simulation goes on from.
  world.Step(kFrame);
  // Particle 3 was written with x = 3. One step leaves it there because its velocity was written
  // as zero, too.
  EXPECT_EQ(Live(effect)[3].position, Vec3(3.0f, 2.0f, -1.0f))
      << "no velocity, no gravity: it stays";
}

TEST_F(ParticleSystemTest, ReadingIntoASmallBufferAndWritingMoreThanFits) {
  ParticleSystem& effect = AddEffect();
  effect.Emit(10);
  std::vector<Particle> small(4);
  EXPECT_EQ(effect.GetParticles(small), 4);
  std::vector<Particle> many(80);
  // 80 against the 50 set in AddEffect: 30 find no room. No step follows, so the count shows
  // SetParticles alone.
  for (Particle& p : many) p.remainingLifetime = 1.0f;
  effect.SetParticles(many);
  EXPECT_EQ(effect.ParticleCount(), 50) << "never more than maxParticles";
  effect.SetParticles({});
  EXPECT_EQ(effect.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, WrittenParticleWithoutLifetimeDiesAtTheNextUpdate) {
  ParticleSystem& effect = AddEffect();
  effect.Emit(3);
  std::vector<Particle> particles = Live(effect);
  // The two neighbours keep nearly ten seconds, so the single step can remove just this one.
  particles[1].remainingLifetime = 0.0f;
  effect.SetParticles(particles);
  world.Step(kFrame);
  EXPECT_EQ(effect.ParticleCount(), 2);
}

TEST_F(ParticleSystemTest, EmitsAtItsRateAndBurstsOncePerCycle) {
  ParticleSystem& effect = AddEffect();
  effect.emissionRate = 20.0f;
  effect.duration = 1.0f;
  effect.bursts = {{0.0f, 5}, {0.5f, 3}};
  effect.Play();
  Run(1.0f);
  // One second at 20 per second plus bursts of 5 and 3 gives 28. The tolerance of 1 is for
  // rounding of the rate; a burst of the next cycle coming early would add 5 and fail.
  EXPECT_NEAR(effect.ParticleCount(), 20 + 5 + 3, 1);
  Run(0.6f);  // the second cycle: both bursts again
  // 1.6 seconds at 20 per second is 32, and the bursts at 0, 0.5, 1.0 and 1.5 seconds add 16,
  // which makes 48.
  EXPECT_NEAR(effect.ParticleCount(), 32 + 8 + 8, 2)
      << "capped by maxParticles 50 only beyond this";
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLiveParticlesRunOut) {
  ParticleSystem& effect = AddEffect();
  effect.emissionRate = 30.0f;
  effect.startLifetime = 0.5f;
  effect.Play();
  Run(0.3f);
  int before = effect.ParticleCount();
  EXPECT_GT(before, 0);
  effect.Stop();
  EXPECT_FALSE(effect.IsPlaying());
  // Playing is about emission, being alive about particles still in flight, so the two differ
  // right after Stop.
  EXPECT_TRUE(effect.IsAlive());
  world.Step(kFrame);
  EXPECT_LE(effect.ParticleCount(), before);
  // Longer than the 0.5 second lifetime, so even a particle emitted just before Stop has run out.
  Run(0.6f);
  EXPECT_EQ(effect.ParticleCount(), 0);
  EXPECT_FALSE(effect.IsAlive());
  effect.Play();
  Run(0.2f);
  EXPECT_GT(effect.ParticleCount(), 0) << "stop followed by play emits again";
}

TEST_F(ParticleSystemTest, NonLoopingEffectStopsAfterItsDuration) {
  ParticleSystem& effect = AddEffect();
  effect.looping = false;
  effect.duration = 0.5f;
  effect.bursts = {{0.0f, 4}};
  effect.Play();
  Run(0.6f);
  EXPECT_FALSE(effect.IsPlaying());
  // The run passes the 0.5 second duration, so a cycle started again would have fired a second
  // burst and made 8.
  EXPECT_EQ(effect.ParticleCount(), 4);
}

TEST_F(ParticleSystemTest, PlaysOnAwakeFromContent) {
  Node& node = world.CreateNode("FromContent");
  auto effect = std::make_unique<ParticleSystem>();
  // The fields are read before attaching, since playing starts there. The JSON leaves out
  // playOnAwake, so its default is what starts the effect.
  ASSERT_TRUE(
      ReadFieldsFromJson(
          R"({"emissionRate": 0, "bursts": [{"time": 0, "count": 7}], "maxParticles": 5})", *effect)
          .ok());
  auto& added = static_cast<ParticleSystem&>(node.AttachComponent(std::move(effect)));
  EXPECT_TRUE(added.IsPlaying());
  world.Step(kFrame);
  // The burst asks for 7 and maxParticles cuts it to 5.
  EXPECT_EQ(added.ParticleCount(), 5);
}

TEST_F(ParticleSystemTest, SimulationSpaceDecidesWhetherParticlesFollowTheNode) {
  ParticleSystem& local = AddEffect();
  ParticleSystem& global = AddEffect();
  global.simulationSpace = SimulationSpace::World;
  for (ParticleSystem* effect : {&local, &global}) {
    // No speed and no radius put the particle exactly on the emitter, so positions can be compared
    // without a tolerance.
    effect->startSpeed = 0.0f;
    effect->shapeRadius = 0.0f;
    effect->GetNode().SetLocalPosition({5, 0, 0});
    effect->Emit(1);
  }
  EXPECT_EQ(Live(local)[0].position, Vec3(0.0f)) << "local space: at the node's origin";
  EXPECT_EQ(Live(global)[0].position, Vec3(5, 0, 0)) << "world space: where the node was";

  // Moved afterwards, the local particle is drawn with the node and the world one stays.
  for (ParticleSystem* effect : {&local, &global}) effect->GetNode().SetLocalPosition({0, 3, 0});
  std::vector<DrawInstance> drawn;
  local.CollectDraws({}, drawn);
  global.CollectDraws({}, drawn);
  // CollectDraws appends to the list, so index 0 is the local effect's particle and index 1 the
  // world one's.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(Vec3(drawn[0].model[3]), Vec3(0, 3, 0));
  EXPECT_EQ(Vec3(drawn[1].model[3]), Vec3(5, 0, 0));
}

TEST_F(ParticleSystemTest, GravityPullsAndTheSameSeedGivesTheSameParticles) {
  ParticleSystem& a = AddEffect();
  ParticleSystem& b = AddEffect();
  for (ParticleSystem* effect : {&a, &b}) {
    effect->gravityModifier = 1.0f;
    effect->Emit(8);
  }
  Run(0.5f);
  std::vector<Particle> left = Live(a);
  std::vector<Particle> right = Live(b);
  // Both effects emitted 8 in the same way; sizes must match before the loop indexes both lists.
  ASSERT_EQ(left.size(), right.size());
  for (size_t i = 0; i < left.size(); ++i) {
    EXPECT_EQ(left[i].position, right[i].position);
    // The bound is 3 - 4.905 + 0.5 = -1.405, so after half a second each particle must be moving
    // down.
    EXPECT_LT(left[i].velocity.y, 3.0f - 9.81f * 0.5f + 0.5f) << "gravity has slowed the rise";
  }
}

}  // namespace
}  // namespace engine::test
