#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/drawable.h"
#include "engine/render/mesh.h"
#include "engine/scene/enum_names.h"

namespace engine {

// Where live particles are kept: in the effect node's own space (they move
// with it) or in world space (they stay where they were emitted).
enum class SimulationSpace { Local, World };
ENGINE_ENUM(SimulationSpace, Local, World)

// count particles at once, time seconds into each cycle.
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
  void Reflect(Fields& f);
};

// One live particle, in the effect's simulation space.
struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  Color color;
  float size = 1.0f;
  float remainingLifetime = 0.0f;
  float startLifetime = 1.0f;
};

// A particle effect: emits at a rate and in bursts over a cycle of
// `duration` seconds (repeated when looping), sends particles out in a cone
// around the node's up axis with a start speed, size, colour and lifetime,
// pulls them by gravity and draws them as glowing billboards (or small
// meshes). Particles live in a fixed pool of maxParticles made once, so a
// running effect allocates nothing. Simulation runs in scaled game time.
class ParticleSystem final : public Component, public Drawable {
 public:
  // Content asking for more live particles than this gets this many (and a warning).
  static constexpr int kParticleLimit = 100000;

  static constexpr float kGravity = -9.81f;

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;
  float emissionRate = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
  float startLifetime = 2.0f;
  float startSpeed = 3.0f;
  float startSize = 0.2f;
  Color startColor = Color::White();
  float gravityModifier = 0.0f;  // times world gravity (9.81 down)
  SimulationSpace simulationSpace = SimulationSpace::Local;
  float shapeAngle = 25.0f;  // cone half-angle, degrees
  float shapeRadius = 0.1f;  // emitted from a disc this wide
  bool shrinkOverLifetime = true;
  MeshShape particleMesh = MeshShape::Quad;  // quads face the camera
  int seed = 1;

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  // Stops emitting; live particles run out their lifetimes.
  void Stop();
  // Kills every live particle.
  void Clear();
  [[nodiscard]] bool IsPlaying() const { return _playing; }
  // Playing, or particles still alive.
  [[nodiscard]] bool IsAlive() const { return _playing || _count > 0; }

  [[nodiscard]] int MaxParticles() const { return _maxParticles; }
  void SetMaxParticles(int count);
  [[nodiscard]] int ParticleCount() const { return static_cast<int>(_count); }
  // Copies up to out.size() live particles into out; returns how many.
  int GetParticles(std::span<Particle> out) const;
  // Makes the given particles the live ones (up to maxParticles); one whose
  // remaining lifetime is not positive dies at the next update.
  void SetParticles(std::span<const Particle> in);
  // Emits count particles now.
  void Emit(int count);
  // Advances the simulation (Update calls it with the frame's scaled time).
  void Simulate(float dt);

  void CollectDraws(const DrawContext& context, std::vector<DrawInstance>& out) override;

 private:
  void EnsurePool();
  float NextRandom();  // 0..1

  int _maxParticles = 200;
  std::vector<Particle> _pool;
  size_t _count = 0;
  float _time = 0.0f;
  float _emitDebt = 0.0f;
  uint32_t _random = 0;
  bool _playing = false;
  std::shared_ptr<const Mesh> _mesh;
};

}  // namespace engine
