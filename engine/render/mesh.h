#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/enum_names.h"

namespace engine {

// The built-in shapes, each about one unit across and centred on its node:
// box 1x1x1, sphere of diameter 1, cylinder and capsule of diameter 1 and
// height 2 along y, cone of diameter 1 and height 1 (tip up), torus of outer
// diameter 1, plane 1x1 in x-z facing up, rounded box 1x1x1, quad 1x1 in
// x-y; gem of diameter 1 and height 1 (table up, point down), saw blade of
// diameter 1 (teeth included) and thickness 0.1 along z.
enum class MeshShape {
  Box,
  Sphere,
  Cylinder,
  Cone,
  Capsule,
  Torus,
  Plane,
  RoundedBox,
  Quad,
  Gem,
  SawBlade
};
ENGINE_ENUM(MeshShape, Box, Sphere, Cylinder, Cone, Capsule, Torus, Plane, RoundedBox, Quad, Gem,
            SawBlade)

// Triangles as positions and indices, with a normal per vertex where the
// surface is smooth. A mesh without normals is shaded flat (each face from
// its triangle, turned to the viewer), which keeps boxes, facets and
// two-sided cloth crisp. A mesh that changes (cloth) bumps its version;
// backends re-upload on a new version.
class Mesh {
 public:
  Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  [[nodiscard]] uint32_t Id() const { return _id; }
  [[nodiscard]] uint32_t Version() const { return _version; }
  [[nodiscard]] const std::vector<Vec3>& Positions() const { return _positions; }
  [[nodiscard]] const std::vector<uint32_t>& Indices() const { return _indices; }
  // One unit normal per position, or empty for flat shading.
  [[nodiscard]] const std::vector<Vec3>& Normals() const { return _normals; }
  [[nodiscard]] size_t TriangleCount() const { return _indices.size() / 3; }

  // Replaces the geometry (indices in counter-clockwise order seen from outside);
  // normals are one per position or none.
  void Set(std::vector<Vec3> positions, std::vector<uint32_t> indices,
           std::vector<Vec3> normals = {});
  // Moves vertices without changing the triangles or the normals; no allocation when the
  // count is unchanged.
  void SetPositions(const Vec3* positions, size_t count);
  // Smallest box holding every vertex, kept with the mesh: worked out again only when asked
  // for after the vertices moved (a mesh that moves every frame and is never asked costs
  // nothing).
  [[nodiscard]] Vec3 BoundsMin() const;
  [[nodiscard]] Vec3 BoundsMax() const;

 private:
  uint32_t _id;
  uint32_t _version = 0;
  std::vector<Vec3> _positions;
  std::vector<uint32_t> _indices;
  std::vector<Vec3> _normals;
  // As of _boundsVersion. Set() works them out at once, so a shared mesh that is only read
  // (a built-in shape) is never written to by a reader.
  mutable Vec3 _boundsMin{0.0f};
  mutable Vec3 _boundsMax{0.0f};
  mutable uint32_t _boundsVersion = 0;

  void UpdateBounds() const;
};

// The shared mesh of a built-in shape, built on first use.
std::shared_ptr<const Mesh> PrimitiveMesh(MeshShape shape);

// Builders behind PrimitiveMesh, open for tools and tests.
std::shared_ptr<Mesh> BuildPrimitive(MeshShape shape);

}  // namespace engine
