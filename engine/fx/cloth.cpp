/*
 * Simulates a square grid of points with Verlet integration and springs, and draws it as a mesh.
 * Build lays out points, springs and triangles; each step then gathers the capsules, moves the
 * points and alternates spring relaxation with collision. Points are in world space while
 * simulating; disabling converts them to node space in _local and enabling converts them back,
 * with _frozen telling which set is current. Steps with unchanged inputs and hardly any movement
 * add up to rest, after which Step returns before the solver.
 */
#include "engine/fx/cloth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::Cloth)

namespace engine {
namespace {

// How slow every point must be, and for how many steps in a row, for the fabric to rest.
constexpr float kRestMove = 1e-4f;
constexpr int kRestSteps = 30;

// Bit for bit: any change at all of what a step reads sets the fabric going again.
// Used on inputs without padding (cloth.h checks it), so the bits are the values.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // The empty test comes first because data() of an empty vector may be null, which memcmp must
  // not be given even for zero bytes.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

void ClothCapsule::Reflect(Fields& f) {
  f("node", node);
  f("center", center);
  f("radius", radius);
  f("height", height);
  f("direction", direction);
}

void Cloth::Reflect(Fields& f) {
  f("width", width);
  f("height", height);
  f("resolution", resolution);
  f("stiffness", stiffness);
  f("damping", damping);
  f("gravity", gravity);
  f("iterations", iterations);
  f("pinTopEdge", pinTopEdge);
  f("capsuleColliders", capsuleColliders);
  f("colliders", colliders);
  f("material", _materialRef);
}

void Cloth::Awake() {
  Build();
  // Has to follow Build, since OnDisable does nothing until the points exist.
  if (!Enabled()) OnDisable();  // switched off from the start: keeps its rest shape
  RenderSystem::Of(GetWorld()).AddDrawable(*this);
}

void Cloth::OnDestroy() {
  if (auto* system = GetWorld().FindSystem<RenderSystem>()) system->RemoveDrawable(*this);
}

// Row 0 is the top edge at y = 0 and the columns are centred on x. With _side 3, width 1 and
// height 1, point 5 is row 1, column 2, which gives (0.5, -0.5, 0).
Vec3 Cloth::RestLocal(size_t i) const {
  size_t side = static_cast<size_t>(_side);
  size_t rowIndex = i / side;  // points are stored row by row
  auto column = static_cast<float>(i % side);
  auto row = static_cast<float>(rowIndex);
  float step = 1.0f / static_cast<float>(_side - 1);
  return {(column * step - 0.5f) * width, -row * step * height, 0.0f};
}

void Cloth::Build() {
  // At least 2 points a side keeps RestLocal from dividing by zero; 32 limits the grid to 1024
  // points.
  _side = std::clamp(resolution, 2, 32);
  size_t count = static_cast<size_t>(_side) * static_cast<size_t>(_side);
  const Node& node = GetNode();
  _points.resize(count);
  for (size_t i = 0; i < count; ++i) _points[i] = node.TransformPoint(RestLocal(i));
  // Equal current and previous points mean the fabric starts without velocity.
  _previous = _points;
  _local.resize(count);

  _springs.clear();
  auto index = [&](int column, int row) { return static_cast<uint32_t>(row * _side + column); };
  auto link = [&](uint32_t a, uint32_t b) {
    // Rest lengths are measured in unscaled node space; RelaxSprings multiplies them by the node's
    // scale.
    _springs.push_back({a, b, glm::distance(RestLocal(a), RestLocal(b))});
  };
  for (int row = 0; row < _side; ++row) {
    for (int column = 0; column < _side; ++column) {
      if (column + 1 < _side) link(index(column, row), index(column + 1, row));
      if (row + 1 < _side) link(index(column, row), index(column, row + 1));
      if (column + 1 < _side && row + 1 < _side) {
        // Both diagonals of a cell resist shear; with edges alone it could lean over into a flat
        // rhombus without stretching any spring.
        link(index(column, row), index(column + 1, row + 1));
        link(index(column + 1, row), index(column, row + 1));
      }
      if (column + 2 < _side) link(index(column, row), index(column + 2, row));  // bending
      if (row + 2 < _side) link(index(column, row), index(column, row + 2));
    }
  }

  std::vector<uint32_t> triangles;
  for (int row = 0; row + 1 < _side; ++row) {
    for (int column = 0; column + 1 < _side; ++column) {
      // The corners are a top left, b top right, c bottom right and d bottom left. Both triangles
      // share the diagonal a-c and wind the same way, so the sheet has one consistent front.
      uint32_t a = index(column, row), b = index(column + 1, row);
      uint32_t c = index(column + 1, row + 1), d = index(column, row + 1);
      triangles.insert(triangles.end(), {a, d, c, a, c, b});
    }
  }
  _mesh = std::make_shared<Mesh>();
  // The zero positions only set the vertex count; CollectDraws writes the real ones.
  _mesh->Set(std::vector<Vec3>(count, Vec3(0.0f)), std::move(triangles));

  _material = _materialRef ? _materialRef.Shared() : Materials::Default();
  _built = true;
  _frozen = false;
  _resting = false;
  _stillSteps = 0;
}

void Cloth::OnEnable() {
  // Covers enabling before Awake. Build leaves _frozen false, so the next test then returns.
  if (!_built) Build();
  if (!_frozen) return;
  // Go on from the kept shape, wherever the node is now, at rest.
  const Node& node = GetNode();
  // Both arrays are written because their difference is the velocity: restoring _points alone
  // would turn the node's travel while disabled into speed.
  for (size_t i = 0; i < _points.size(); ++i)
    _points[i] = _previous[i] = node.TransformPoint(_local[i]);
  _frozen = false;
  _resting = false;
  _stillSteps = 0;
}

void Cloth::OnDisable() {
  if (!_built) return;
  const Node& node = GetNode();
  for (size_t i = 0; i < _points.size(); ++i) _local[i] = node.InverseTransformPoint(_points[i]);
  // From here _points is out of date, and WorldPosition, LocalShape and CollectDraws read _local
  // instead.
  _frozen = true;
}

void Cloth::FixedUpdate() {
  Step(GetTime().FixedDelta());
}

Cloth::StepInputs Cloth::CurrentInputs(float dt) const {
  // Compared byte by byte: no padding may hide between the fields.
  static_assert(sizeof(StepInputs) ==
                sizeof(Mat4) + 2 * sizeof(Vec3) + 5 * sizeof(float) + 2 * sizeof(int));
  static_assert(sizeof(Segment) == 2 * sizeof(Vec3) + sizeof(float));
  StepInputs inputs;
  inputs.world = GetNode().LocalToWorld();
  inputs.scale = GetNode().LossyScale();
  inputs.gravity = gravity;
  inputs.dt = dt;
  inputs.width = width;
  inputs.height = height;
  inputs.stiffness = stiffness;
  inputs.damping = damping;
  inputs.iterations = iterations;
  // An int rather than a bool, which would leave padding bytes with unspecified values in the
  // comparison.
  inputs.pinTopEdge = pinTopEdge ? 1 : 0;
  return inputs;
}

void Cloth::Step(float dt) {
  if (!_built || _frozen || dt <= 0.0f) return;
  const StepInputs inputs = CurrentInputs(dt);
  GatherSegments();  // nothing moves during a step: the capsules are placed once
  // _lastInputs starts with dt 0, which no step reaching this line can have, so the first step
  // counts as changed.
  const bool same = SameBits(inputs, _lastInputs) && SameBits(_segments, _lastSegments);
  if (!same) {
    _lastInputs = inputs;
    _lastSegments = _segments;
    _resting = false;
    _stillSteps = 0;
  }
  // Tested after the comparison, so that a changed input can wake a resting cloth.
  if (_resting) return;
  // _previous cannot serve for the movement test below: pinned points overwrite it with their new
  // place, which would hide their motion.
  _startPoints = _points;

  const Node& node = GetNode();
  auto side = static_cast<size_t>(_side);
  // Velocity is kept as displacement per step, so gravity enters as acceleration times dt squared:
  // 9.81 at dt 0.02 adds about 0.0039 units a step.
  Vec3 pull = gravity * dt * dt;
  float keep = 1.0f - std::clamp(damping, 0.0f, 1.0f);
  for (size_t i = 0; i < _points.size(); ++i) {
    // The first _side points are the top row. They are placed from the node afresh, so they follow
    // it exactly and carry no velocity.
    if (pinTopEdge && i < side) {
      _previous[i] = _points[i] = node.TransformPoint(RestLocal(i));
      continue;
    }
    // Must be read before the next line overwrites _previous.
    Vec3 velocity = (_points[i] - _previous[i]) * keep;
    _previous[i] = _points[i];
    _points[i] += velocity + pull;
  }

  Vec3 scale = glm::abs(node.LossyScale());
  // One factor serves every spring, so uneven scale is averaged: (2, 1, 1) gives 1.5. z is left
  // out because the rest shape is flat in x-y.
  float lengthScale = (scale.x + scale.y) * 0.5f;
  float firmness = std::clamp(stiffness, 0.0f, 1.0f);
  // Each pass ends with Collide, so the capsules have the last word over the springs. More passes
  // let corrections travel further through the grid.
  for (int pass = 0; pass < std::max(iterations, 1); ++pass) {
    RelaxSprings(lengthScale, firmness);
    Collide();
  }
  float fastest = 0.0f;
  for (size_t i = 0; i < _points.size(); ++i) {
    const Vec3 moved = _points[i] - _startPoints[i];
    fastest = std::max(fastest, glm::dot(moved, moved));
  }
  // Squared lengths are compared to spare a root. A single point that moves too far, or any
  // changed input, starts the count again.
  _stillSteps = same && fastest < kRestMove * kRestMove ? _stillSteps + 1 : 0;
  if (_stillSteps >= kRestSteps) {
    _resting = true;
    _previous = _points;  // it rests without speed, should it be set going again
  }
}

// Corrections are written straight into _points, so later springs in the pass already see the
// earlier ones.
void Cloth::RelaxSprings(float lengthScale, float firmness) {
  auto side = static_cast<size_t>(_side);
  for (const Spring& s : _springs) {
    bool pinnedA = pinTopEdge && s.a < side;
    bool pinnedB = pinTopEdge && s.b < side;
    if (pinnedA && pinnedB) continue;
    Vec3 delta = _points[s.b] - _points[s.a];
    float length = glm::length(delta);
    if (length < 1e-6f) continue;
    // With rest 1, length 1.2, scale 1 and firmness 0.9 the correction is 0.18 long. Two free ends
    // move 0.09 each, leaving 1.02; beside a pinned end the free one takes the whole 0.18.
    Vec3 correction = delta * ((length - s.rest * lengthScale) / length) * firmness;
    if (pinnedA) {
      _points[s.b] -= correction;
    } else if (pinnedB) {
      _points[s.a] += correction;
    } else {
      _points[s.a] += correction * 0.5f;
      _points[s.b] -= correction * 0.5f;
    }
  }
}

void Cloth::SetCapsuleColliders(std::vector<Ref<CapsuleCollider>> capsules) {
  capsuleColliders.clear();
  colliders = std::move(capsules);
}

void Cloth::AddSegment(const Node& space, const Vec3& center, float radius, float length,
                       int direction) {
  Vec3 axis(0.0f);
  axis[std::clamp(direction, 0, 2)] = 1.0f;
  // The length includes the round caps, so a radius comes off each end: length 2 and radius 0.5
  // put the ends 0.5 from the centre. A length of at most twice the radius leaves a sphere.
  float half = std::max(length * 0.5f - radius, 0.0f);
  Vec3 scale = glm::abs(space.LossyScale());
  // A single radius cannot express uneven scale, so the largest axis is used.
  float worldRadius = radius * std::max({scale.x, scale.y, scale.z});
  _segments.push_back({space.TransformPoint(center - axis * half),
                       space.TransformPoint(center + axis * half), worldRadius});
}

void Cloth::GatherSegments() {
  _segments.clear();
  for (const ClothCapsule& capsule : capsuleColliders) {
    const Node* space = capsule.node.Get();
    AddSegment(space ? *space : GetNode(), capsule.center, capsule.radius, capsule.height,
               capsule.direction);
  }
  for (const Ref<CapsuleCollider>& ref : colliders) {
    const CapsuleCollider* capsule = ref.Get();
    if (!capsule || !capsule->IsActiveAndEnabled()) continue;
    AddSegment(capsule->GetNode(), capsule->Center(), capsule->Radius(), capsule->Height(),
               static_cast<int>(capsule->Direction()));
  }
}

void Cloth::Collide() {
  if (_segments.empty()) return;
  auto side = static_cast<size_t>(_side);
  for (size_t i = 0; i < _points.size(); ++i) {
    if (pinTopEdge && i < side) continue;
    for (const Segment& s : _segments) {
      Vec3 along = s.b - s.a;
      float lengthSquared = glm::dot(along, along);
      // t is the nearest place on the segment, 0 at a and 1 at b; clamping it makes the ends
      // round. A segment without length uses a, which avoids dividing by zero.
      float t = lengthSquared > 1e-12f
                    ? std::clamp(glm::dot(_points[i] - s.a, along) / lengthSquared, 0.0f, 1.0f)
                    : 0.0f;
      Vec3 closest = s.a + along * t;
      Vec3 out = _points[i] - closest;
      float distance = glm::length(out);
      if (distance >= s.radius) continue;
      // The point goes straight out to the surface, or up when it lies on the axis and has no
      // outward direction. _previous is left alone, so the push also counts as velocity in the
      // next step.
      _points[i] = distance > 1e-6f ? closest + out * (s.radius / distance)
                                    : closest + Vec3(0.0f, s.radius, 0.0f);
    }
  }
}

Vec3 Cloth::WorldPosition(size_t i) const {
  // Both reads are bounds-checked and throw std::out_of_range for an index past the grid.
  return _frozen ? GetNode().TransformPoint(_local.at(i)) : _points.at(i);
}

std::vector<Vec3> Cloth::LocalShape() const {
  if (_frozen) return _local;
  std::vector<Vec3> shape(_points.size());
  for (size_t i = 0; i < _points.size(); ++i)
    shape[i] = GetNode().InverseTransformPoint(_points[i]);
  return shape;
}

void Cloth::CollectDraws(const DrawContext& /*context*/, std::vector<DrawInstance>& out) {
  if (!_built || !GetNode().ActiveInHierarchy()) return;
  // Simulated points are in world space; the kept shape is in the node's space.
  _mesh->SetPositions(_frozen ? _local.data() : _points.data(), _points.size());
  Mat4 model = _frozen ? GetNode().LocalToWorld() : Mat4(1.0f);
  // The instance carries a bare mesh pointer, so the mesh held here must outlive the use of out.
  out.push_back(
      {_mesh.get(), _material->Id(), model, _material->GetColor(), _material->Emission()});
}

}  // namespace engine
