#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <mutex>

#include "engine/core/check.h"

namespace engine {
namespace {

std::atomic<uint32_t> gNextMeshId{1};

constexpr float kPi = glm::pi<float>();

struct Builder {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position while building; dropped for flat shapes
  std::vector<uint32_t> indices;

  uint32_t Add(const Vec3& p, const Vec3& n = Vec3(0.0f)) {
    positions.push_back(p);
    normals.push_back(n);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A grid of (columns+1) x (rows+1) points from point(u, v), u and v in 0..1, each
  // with the normal normal(u, v, point).
  template <class Point, class Normal>
  void Grid(int columns, int rows, Point point, Normal normal) {
    uint32_t first = static_cast<uint32_t>(positions.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        float u = static_cast<float>(c) / static_cast<float>(columns);
        float v = static_cast<float>(r) / static_cast<float>(rows);
        Vec3 p = point(u, v);
        Add(p, normal(u, v, p));
      }
    }
    auto at = [&](int c, int r) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c)
        Quad(at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
    }
  }
  template <class Point>
  void Grid(int columns, int rows, Point point) {
    Grid(columns, rows, point, [](float, float, const Vec3&) { return Vec3(0.0f); });
  }
  // A closed disc fan at height y, its own vertices facing straight up or down.
  void Disc(float y, float radius, int segments, float facing) {
    uint32_t centre = Add({0, y, 0}, {0, facing, 0});
    uint32_t first = static_cast<uint32_t>(positions.size());
    for (int i = 0; i < segments; ++i) {
      float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      Add({radius * std::cos(a), y, radius * std::sin(a)}, {0, facing, 0});
    }
    for (int i = 0; i < segments; ++i) {
      Triangle(centre, first + static_cast<uint32_t>(i),
               first + static_cast<uint32_t>((i + 1) % segments));
    }
  }
};

Vec3 Ring(float angle, float radius, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

void BuildBox(Builder& b) {
  for (int i = 0; i < 8; ++i) {
    b.Add({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  }
  constexpr std::array<std::array<uint32_t, 4>, 6> kFaces = {{
      {0, 2, 3, 1},
      {4, 5, 7, 6},
      {0, 1, 5, 4},
      {2, 6, 7, 3},
      {0, 4, 6, 2},
      {1, 3, 7, 5},
  }};
  for (const auto& f : kFaces) b.Quad(f[0], f[1], f[2], f[3]);
}

// Latitude rings from the south pole to the north pole; the two hemispheres
// of a capsule are pushed apart by halfGap.
void BuildRoundShape(Builder& b, float radius, float halfGap, int segments, int rings) {
  int halfRings = rings / 2;
  // The normal points away from the centre of the hemisphere the point belongs to.
  auto normal = [halfGap](float, float, const Vec3& p) {
    float centre = std::clamp(p.y, -halfGap, halfGap);
    return glm::normalize(p - Vec3(0.0f, centre, 0.0f));
  };
  b.Grid(
      segments, rings + 1,
      [&](float u, float v) {
        int ring = static_cast<int>(std::lround(v * static_cast<float>(rings + 1)));
        // Ring halfRings is duplicated so the straight part of a capsule has its own band.
        int latIndex = ring <= halfRings ? ring : ring - 1;
        float lat = -kPi / 2 + kPi * static_cast<float>(latIndex) / static_cast<float>(rings);
        float y = radius * std::sin(lat) + (ring <= halfRings ? -halfGap : halfGap);
        return Ring(2.0f * kPi * u, radius * std::cos(lat), y);
      },
      normal);
}

void BuildCylinder(Builder& b) {
  constexpr int kSegments = 24;
  b.Grid(
      kSegments, 1, [](float u, float v) { return Ring(2 * kPi * u, 0.5f, -1.0f + 2.0f * v); },
      [](float u, float, const Vec3&) { return Ring(2 * kPi * u, 1.0f, 0.0f); });
  b.Disc(1.0f, 0.5f, kSegments, 1.0f);
  b.Disc(-1.0f, 0.5f, kSegments, -1.0f);
}

void BuildCone(Builder& b) {
  constexpr int kSegments = 24;
  // The side leans in by its radius over its height: 0.5 over 1.
  b.Grid(
      kSegments, 1, [](float u, float v) { return Ring(2 * kPi * u, 0.5f * (1 - v), -0.5f + v); },
      [](float u, float, const Vec3&) { return glm::normalize(Ring(2 * kPi * u, 1.0f, 0.5f)); });
  b.Disc(-0.5f, 0.5f, kSegments, -1.0f);
}

void BuildTorus(Builder& b) {
  constexpr float kMajor = 0.35f;
  constexpr float kMinor = 0.15f;
  b.Grid(
      32, 16,
      [](float u, float v) {
        float a = 2 * kPi * u;
        float t = 2 * kPi * v;
        float r = kMajor + kMinor * std::cos(t);
        return Vec3(r * std::cos(a), kMinor * std::sin(t), r * std::sin(a));
      },
      [](float u, float v, const Vec3&) {
        float a = 2 * kPi * u;
        float t = 2 * kPi * v;
        return Vec3(std::cos(t) * std::cos(a), std::sin(t), std::cos(t) * std::sin(a));
      });
}

// A cut stone: a flat table on top, a crown of facets down to the girdle, a
// pavilion to the point. Shaded flat, so each facet catches the light on its own.
void BuildGem(Builder& b) {
  constexpr int kSides = 8;
  constexpr float kTable = 0.28f;
  constexpr float kGirdleY = 0.15f;
  auto ring = [&](float radius, float y, float offset) {
    uint32_t first = static_cast<uint32_t>(b.positions.size());
    for (int i = 0; i < kSides; ++i) {
      float a = 2 * kPi * (static_cast<float>(i) + offset) / kSides;
      b.Add(Ring(a, radius, y));
    }
    return first;
  };
  auto at = [](uint32_t first, int i) { return first + static_cast<uint32_t>(i % kSides); };
  uint32_t table = ring(kTable, 0.5f, 0.5f);
  uint32_t girdle = ring(0.5f, kGirdleY, 0.0f);
  uint32_t top = b.Add({0, 0.5f, 0});
  uint32_t point = b.Add({0, -0.5f, 0});
  for (int i = 0; i < kSides; ++i) {
    b.Triangle(top, at(table, i + 1), at(table, i));
    b.Triangle(at(table, i), at(table, i + 1), at(girdle, i + 1));
    b.Triangle(at(girdle, i), at(table, i), at(girdle, i + 1));
    b.Triangle(at(girdle, i), at(girdle, i + 1), point);
  }
}

// A flat disc in x-y with raked teeth round its rim (tips on the diameter),
// so a spinning blade reads as a saw from the side.
void BuildSawBlade(Builder& b) {
  constexpr int kTeeth = 18;
  constexpr float kRoot = 0.41f;
  constexpr float kHalfThickness = 0.05f;
  std::vector<Vec2> outline;
  for (int i = 0; i < kTeeth; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / kTeeth;
    float tip = a + 2 * kPi * 0.7f / kTeeth;
    outline.emplace_back(kRoot * std::cos(a), kRoot * std::sin(a));
    outline.emplace_back(0.5f * std::cos(tip), 0.5f * std::sin(tip));
  }
  auto n = static_cast<uint32_t>(outline.size());
  for (float z : {-kHalfThickness, kHalfThickness}) {
    uint32_t centre = b.Add({0, 0, z});
    for (const Vec2& p : outline) b.Add({p.x, p.y, z});
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t a = centre + 1 + i;
      uint32_t c = centre + 1 + (i + 1) % n;
      if (z < 0) {
        b.Triangle(centre, c, a);
      } else {
        b.Triangle(centre, a, c);
      }
    }
  }
  uint32_t front = 1;
  uint32_t back = n + 2;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = (i + 1) % n;
    b.Quad(front + i, front + j, back + j, back + i);
  }
}

void BuildPlane(Builder& b) {
  b.Grid(1, 1, [](float u, float v) { return Vec3(u - 0.5f, 0.0f, v - 0.5f); });
}

void BuildQuad(Builder& b) {
  b.Grid(1, 1, [](float u, float v) { return Vec3(u - 0.5f, v - 0.5f, 0.0f); });
}

// A cube of six subdivided faces whose points near the edges are pulled onto
// a rounded edge of radius kBevel.
void BuildRoundedBox(Builder& b) {
  constexpr float kBevel = 0.12f;
  constexpr std::array<float, 8> kSteps = {-0.5f, -0.475f, -0.43f, -0.38f,
                                           0.38f, 0.43f,   0.475f, 0.5f};
  auto round = [](Vec3 p) {
    Vec3 inner = glm::clamp(p, Vec3(-0.5f + kBevel), Vec3(0.5f - kBevel));
    Vec3 out = p - inner;
    float length = glm::length(out);
    return length > 1e-6f ? inner + out * (kBevel / length) : p;
  };
  // Every point lies on the rounded surface, so its normal runs from the inner box to it.
  auto normal = [](float, float, const Vec3& p) {
    Vec3 out = p - glm::clamp(p, Vec3(-0.5f + kBevel), Vec3(0.5f - kBevel));
    return glm::normalize(out);
  };
  auto step = [&](float t) { return kSteps[static_cast<size_t>(std::lround(t * 7.0f))]; };
  // Each face: a fixed axis with its sign, and the two axes the grid runs along.
  constexpr std::array<std::array<int, 3>, 3> kAxes = {{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}};
  for (const auto& axes : kAxes) {
    for (float side : {-0.5f, 0.5f}) {
      b.Grid(
          7, 7,
          [&](float u, float v) {
            Vec3 p;
            p[axes[0]] = side;
            p[axes[1]] = step(u);
            p[axes[2]] = step(v);
            return round(p);
          },
          normal);
    }
  }
}

}  // namespace

Mesh::Mesh() : _id(gNextMeshId.fetch_add(1)) {}

void Mesh::Set(std::vector<Vec3> positions, std::vector<uint32_t> indices,
               std::vector<Vec3> normals) {
  if (!ENGINE_CHECK(indices.size() % 3 == 0, "a mesh is made of whole triangles"))
    indices.resize(indices.size() - indices.size() % 3);  // the broken last triangle goes
  if (!ENGINE_CHECK(normals.empty() || normals.size() == positions.size(), "one normal per vertex"))
    normals.clear();  // drawn flat
  _positions = std::move(positions);
  _indices = std::move(indices);
  _normals = std::move(normals);
  ++_version;
  UpdateBounds();
}

void Mesh::SetPositions(const Vec3* positions, size_t count) {
  if (!ENGINE_CHECK(_normals.empty() || count == _normals.size(), "one normal per vertex"))
    _normals.clear();  // drawn flat
  _positions.assign(positions, positions + count);
  ++_version;  // the bounds follow when next asked for
}

void Mesh::UpdateBounds() const {
  _boundsMin = _boundsMax = _positions.empty() ? Vec3(0.0f) : _positions.front();
  for (const Vec3& p : _positions) {
    _boundsMin = glm::min(_boundsMin, p);
    _boundsMax = glm::max(_boundsMax, p);
  }
  _boundsVersion = _version;
}

Vec3 Mesh::BoundsMin() const {
  if (_boundsVersion != _version) UpdateBounds();
  return _boundsMin;
}

Vec3 Mesh::BoundsMax() const {
  if (_boundsVersion != _version) UpdateBounds();
  return _boundsMax;
}

std::shared_ptr<Mesh> BuildPrimitive(MeshShape shape) {
  Builder b;
  switch (shape) {
    case MeshShape::Box:
      BuildBox(b);
      break;
    case MeshShape::Sphere:
      BuildRoundShape(b, 0.5f, 0.0f, 20, 12);
      break;
    case MeshShape::Cylinder:
      BuildCylinder(b);
      break;
    case MeshShape::Cone:
      BuildCone(b);
      break;
    case MeshShape::Capsule:
      BuildRoundShape(b, 0.5f, 0.5f, 20, 12);
      break;
    case MeshShape::Torus:
      BuildTorus(b);
      break;
    case MeshShape::Plane:
      BuildPlane(b);
      break;
    case MeshShape::RoundedBox:
      BuildRoundedBox(b);
      break;
    case MeshShape::Quad:
      BuildQuad(b);
      break;
    case MeshShape::Gem:
      BuildGem(b);
      break;
    case MeshShape::SawBlade:
      BuildSawBlade(b);
      break;
  }
  // Boxes, flat sheets and cut shapes keep crisp faces; every other shape is smooth.
  bool flat = shape == MeshShape::Box || shape == MeshShape::Plane || shape == MeshShape::Quad ||
              shape == MeshShape::Gem || shape == MeshShape::SawBlade;
  if (flat) b.normals.clear();
  auto mesh = std::make_shared<Mesh>();
  mesh->Set(std::move(b.positions), std::move(b.indices), std::move(b.normals));
  return mesh;
}

std::shared_ptr<const Mesh> PrimitiveMesh(MeshShape shape) {
  static std::mutex mutex;
  static std::array<std::shared_ptr<const Mesh>, 11> cache;  // one per MeshShape
  std::lock_guard lock(mutex);
  auto& slot = cache.at(static_cast<size_t>(shape));
  if (!slot) slot = BuildPrimitive(shape);
  return slot;
}

}  // namespace engine
