/*
 * Keeps live particles packed at the front of a pool and advances them by frame time. Simulate
 * ages and moves them, then, while playing, fires bursts and steady emission through Emit;
 * CollectDraws turns each live particle into a draw instance. Slots below _count are live and the
 * rest are free, so a death is filled from the end and order is not kept.
 */
#include "engine/fx/particle_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::ParticleSystem)

namespace engine {

void ParticleBurst::Reflect(Fields& f) {
  f("time", time);
  f("count", count);
}

void ParticleSystem::Reflect(Fields& f) {
  f("playOnAwake", playOnAwake);
  f("looping", looping);
  f("duration", duration);
  f("emissionRate", emissionRate);
  f("bursts", bursts);
  f("startLifetime", startLifetime);
  f("startSpeed", startSpeed);
  f("startSize", startSize);
  f("startColor", startColor);
  f("gravityModifier", gravityModifier);
  f("maxParticles", _maxParticles);
  f("simulationSpace", simulationSpace);
  f("shapeAngle", shapeAngle);
  f("shapeRadius", shapeRadius);
  f("shrinkOverLifetime", shrinkOverLifetime);
  f("particleMesh", particleMesh);
  f("seed", seed);
}

void ParticleSystem::Awake() {
  EnsurePool();
  // Seed 0 gives state 1; a state of zero would make xorshift return zero for good.
  _random = static_cast<uint32_t>(seed) * 2654435761u + 1u;
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  RenderSystem::Of(GetWorld()).AddDrawable(*this);
}

void ParticleSystem::OnDisable() {
  if (auto* system = GetWorld().FindSystem<RenderSystem>()) system->RemoveDrawable(*this);
}

void ParticleSystem::EnsurePool() {
  if (_maxParticles > kParticleLimit) {
    Log::Warning(fmt::format("Particle effect: maxParticles {} is more than {}; using {}",
                             _maxParticles, kParticleLimit, kParticleLimit));
    _maxParticles = kParticleLimit;
  }
  auto size = static_cast<size_t>(std::max(_maxParticles, 0));
  if (_pool.size() != size) {
    _pool.resize(size);
    // Shrinking cuts off the particles past the new end, so _count must not point beyond it.
    _count = std::min(_count, size);
  }
}

void ParticleSystem::SetMaxParticles(int count) {
  _maxParticles = std::max(count, 0);
  EnsurePool();
}

float ParticleSystem::NextRandom() {
  // xorshift32: each effect has its own seeded stream, so effects stay deterministic.
  _random ^= _random << 13;
  _random ^= _random >> 17;
  _random ^= _random << 5;
  // 24 bits fit a float exactly, which keeps the result below 1; a full 32-bit value could round
  // up to it.
  return static_cast<float>(_random >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
  // Play during play changes nothing; the clock and the owed emission restart only from a stopped
  // state.
  if (!_playing) {
    _time = 0.0f;
    _emitDebt = 0.0f;
  }
  _playing = true;
}

void ParticleSystem::Stop() {
  _playing = false;
}

void ParticleSystem::Clear() {
  _count = 0;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  size_t n = std::min(out.size(), _count);
  std::copy_n(_pool.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in) {
  EnsurePool();
  size_t n = std::min(in.size(), _pool.size());
  std::copy_n(in.begin(), n, _pool.begin());
  _count = n;
}

void ParticleSystem::Emit(int count) {
  EnsurePool();
  const Node& node = GetNode();
  bool world = simulationSpace == SimulationSpace::World;
  // Local particles need no node transform here, because CollectDraws applies it.
  Quat rotation = world ? node.Rotation() : kIdentity;
  Vec3 origin = world ? node.Position() : Vec3(0.0f);
  // The clamp stays short of 90 degrees, where the tangent grows without bound.
  float tanAngle = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
  // A full pool ends the loop early, and a negative count emits nothing.
  for (int i = 0; i < count && _count < _pool.size(); ++i) {
    float turn = NextRandom() * 6.2831853f;
    // The square root spreads points evenly over the disc: a draw of 0.25 gives 0.5 of the radius,
    // a circle with a quarter of the area. The same spread tilts the direction, so particles at
    // the rim lean out by the full shapeAngle.
    float spread = std::sqrt(NextRandom());
    Vec3 offset(std::cos(turn) * spread * shapeRadius, 0.0f, std::sin(turn) * spread * shapeRadius);
    Vec3 direction = glm::normalize(
        Vec3(std::cos(turn) * spread * tanAngle, 1.0f, std::sin(turn) * spread * tanAngle));
    Particle& p = _pool[_count++];
    p.position = origin + rotation * offset;
    p.velocity = rotation * direction * startSpeed;
    p.color = startColor;
    p.size = startSize;
    // The floor keeps CollectDraws from dividing by a zero lifetime.
    p.startLifetime = std::max(startLifetime, 1e-3f);
    p.remainingLifetime = p.startLifetime;
  }
}

void ParticleSystem::Update() {
  Simulate(GetTime().Delta());
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.0f) return;
  // Age and move first, so a particle written this frame is seen as written before it moves.
  Vec3 gravity(0.0f, kGravity * gravityModifier, 0.0f);
  // Local velocities are turned by the node when drawn, so gravity is turned back first and still
  // pulls down in the world.
  if (simulationSpace == SimulationSpace::Local)
    gravity = glm::inverse(GetNode().Rotation()) * gravity;
  for (size_t i = 0; i < _count;) {
    Particle& p = _pool[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0.0f) {
      // The last live particle fills the gap. It has not been aged yet, so i stays where it is.
      p = _pool[--_count];
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  // Comes after the ageing loop, so particles live out their time once emission has stopped.
  if (!_playing) return;

  // Bursts fire when the cycle clock passes their time, once per cycle.
  float cycle = std::max(duration, 1e-3f);
  float from = _time;
  float to = _time + dt;
  for (const ParticleBurst& burst : bursts) {
    // Ranges include their start but not their end, so a burst on a frame boundary fires once.
    // With a looping duration of 5, _time 4.9 and dt 0.2, a burst at 4.95 fires through now and
    // one at 0.05 through nextCycle.
    bool now = burst.time >= from && burst.time < to && burst.time < cycle;
    bool nextCycle = looping && to >= cycle && burst.time < to - cycle;
    if (now || nextCycle) Emit(burst.count);
  }
  _time = looping ? std::fmod(to, cycle) : to;
  // The fraction is carried over: rate 10 at dt 0.016 owes 0.16 a frame, so the seventh frame
  // emits one particle and keeps 0.12.
  _emitDebt += emissionRate * dt;
  int whole = static_cast<int>(_emitDebt);
  _emitDebt -= static_cast<float>(whole);
  Emit(whole);
  if (!looping && to >= cycle) _playing = false;
}

void ParticleSystem::CollectDraws(const DrawContext& context, std::vector<DrawInstance>& out) {
  if (_count == 0) return;
  if (!_mesh) _mesh = PrimitiveMesh(particleMesh);
  const Node& node = GetNode();
  bool local = simulationSpace == SimulationSpace::Local;
  Mat4 toWorld = local ? node.LocalToWorld() : Mat4(1.0f);
  float scale = local ? node.LossyScale().y : 1.0f;
  Mat4 facing =
      glm::mat4_cast(particleMesh == MeshShape::Quad ? context.cameraRotation : kIdentity);
  for (size_t i = 0; i < _count; ++i) {
    const Particle& p = _pool[i];
    float life = shrinkOverLifetime ? p.remainingLifetime / p.startLifetime : 1.0f;
    float size = p.size * life * scale;
    // Only the centre goes through toWorld, so the node's rotation moves a particle without
    // tilting it.
    Vec3 at = Vec3(toWorld * Vec4(p.position, 1.0f));
    Mat4 model = glm::scale(glm::translate(Mat4(1.0f), at) * facing, Vec3(size));
    // Particles glow: the colour is all emission, so lighting does not darken them.
    out.push_back({_mesh.get(), 0, model, Color::Black(), p.color});
  }
}

}  // namespace engine
