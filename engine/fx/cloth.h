#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics3d/collider.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"

namespace engine {

class Mesh;

// A capsule the cloth cannot pass through, in the space of `node` (the
// cloth's own node when none is set): a segment of `height` along axis
// `direction` (0 x, 1 y, 2 z) through `center`, rounded by `radius`.
struct ClothCapsule {
  Ref<Node> node;
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  void Reflect(Fields& f);
};

// A small square patch of fabric: a grid of point masses held by springs,
// hanging from its top edge at the node (in the node's x-y plane, reaching
// down by `height`), pulled by gravity and pushed out of its capsules.
// Stepped at the fixed step. Switched off, it keeps the shape it had, which
// then moves rigidly with its node; switched on again it goes on from there.
class Cloth final : public Component, public Drawable {
 public:
  float width = 1.0f;
  float height = 1.0f;
  int resolution = 8;      // points along each side
  float stiffness = 0.9f;  // 0..1, how firmly springs keep their length
  float damping = 0.02f;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  int iterations = 6;
  bool pinTopEdge = true;
  std::vector<ClothCapsule> capsuleColliders;
  // Capsule collider components the fabric stays out of, followed where they
  // are at each step; disabled or inactive ones (and ones gone) are left out.
  std::vector<Ref<CapsuleCollider>> colliders;

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  // Makes these capsule colliders the only ones the fabric collides with
  // (the capsule shapes in capsuleColliders are dropped).
  void SetCapsuleColliders(std::vector<Ref<CapsuleCollider>> capsules);

  // Runs one simulation step of dt seconds (FixedUpdate calls it).
  void Step(float dt);

  [[nodiscard]] size_t VertexCount() const { return _points.size(); }
  // Where point i is in the world now.
  [[nodiscard]] Vec3 WorldPosition(size_t i) const;
  // The shape in the node's own space.
  [[nodiscard]] std::vector<Vec3> LocalShape() const;
  [[nodiscard]] const std::string& MaterialName() const { return _materialRef.Name(); }
  // It has stood still for a while (no point moving faster than a tenth of a millimetre a
  // step for half a second): it stays as it is, and costs next to nothing, until its node,
  // its capsules or its settings change.
  [[nodiscard]] bool AtRest() const { return _resting; }

  void CollectDraws(const DrawContext& context, std::vector<DrawInstance>& out) override;

 private:
  struct Spring {
    uint32_t a;
    uint32_t b;
    float rest;
  };
  struct Segment {
    Vec3 a;
    Vec3 b;
    float radius;
  };

  // Everything a step reads besides the points and the capsules: while none of these and
  // no capsule changes, a cloth at rest stays as it is.
  struct StepInputs {
    Mat4 world{1.0f};
    Vec3 scale{1.0f};
    Vec3 gravity{0.0f};
    float dt = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    int iterations = 0;
    int pinTopEdge = 0;
  };
  // Compared bit for bit: no padding may hide between the members.
  static_assert(sizeof(StepInputs) ==
                sizeof(Mat4) + 2 * sizeof(Vec3) + 5 * sizeof(float) + 2 * sizeof(int));

  void Build();
  Vec3 RestLocal(size_t i) const;
  StepInputs CurrentInputs(float dt) const;
  void GatherSegments();
  // One pass of pulling each spring back to its rest length (pinned points stay).
  void RelaxSprings(float lengthScale, float firmness);
  void Collide();
  void AddSegment(const Node& space, const Vec3& center, float radius, float length, int direction);

  MaterialRef _materialRef;     // as content named it
  std::vector<Vec3> _points;    // world space while simulating
  std::vector<Vec3> _previous;  // last step's points, for Verlet velocity
  std::vector<Vec3> _local;     // the kept shape while switched off
  std::vector<Spring> _springs;
  std::vector<Segment> _segments;
  // The inputs and capsules of the last step, and for how many steps in a row no point moved
  // more than the rest speed (the fabric never settles to the bit: float rounding keeps it
  // trembling by a few millionths of a unit).
  StepInputs _lastInputs;
  std::vector<Segment> _lastSegments;
  std::vector<Vec3> _startPoints;
  int _stillSteps = 0;
  bool _resting = false;
  std::shared_ptr<Mesh> _mesh;
  std::shared_ptr<Material> _material;
  int _side = 0;
  bool _built = false;
  bool _frozen = false;  // switched off: _local holds the shape
};

}  // namespace engine
