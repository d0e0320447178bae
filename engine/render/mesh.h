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
// diameter 1, plane 1x1 in x-z facing up, rounded box 1x1x1.
enum class MeshShape { Box, Sphere, Cylinder, Cone, Capsule, Torus, Plane, RoundedBox, Quad };
ENGINE_ENUM(MeshShape, Box, Sphere, Cylinder, Cone, Capsule, Torus, Plane, RoundedBox, Quad)

// Triangles as positions and indices. Shading is flat (the face normal comes
// from the triangle itself), so vertices carry no normals. A mesh that
// changes (cloth) bumps its version; backends re-upload on a new version.
class Mesh {
 public:
  Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  [[nodiscard]] uint32_t Id() const { return _id; }
  [[nodiscard]] uint32_t Version() const { return _version; }
  [[nodiscard]] const std::vector<Vec3>& Positions() const { return _positions; }
  [[nodiscard]] const std::vector<uint32_t>& Indices() const { return _indices; }
  [[nodiscard]] size_t TriangleCount() const { return _indices.size() / 3; }

  // Replaces the geometry (indices in counter-clockwise order seen from outside).
  void Set(std::vector<Vec3> positions, std::vector<uint32_t> indices);
  // Moves vertices without changing the triangles; no allocation when the count is unchanged.
  void SetPositions(const Vec3* positions, size_t count);
  // Smallest box holding every vertex.
  [[nodiscard]] Vec3 BoundsMin() const;
  [[nodiscard]] Vec3 BoundsMax() const;

 private:
  uint32_t _id;
  uint32_t _version = 0;
  std::vector<Vec3> _positions;
  std::vector<uint32_t> _indices;
};

// The shared mesh of a built-in shape, built on first use.
std::shared_ptr<const Mesh> PrimitiveMesh(MeshShape shape);

// Builders behind PrimitiveMesh, open for tools and tests.
std::shared_ptr<Mesh> BuildPrimitive(MeshShape shape);

}  // namespace engine
