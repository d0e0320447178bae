#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <mutex>

namespace engine {
namespace {

std::atomic<uint32_t> gNextMeshId{1};

constexpr float kPi = glm::pi<float>();

struct Builder {
  std::vector<Vec3> positions;
  std::vector<uint32_t> indices;

  uint32_t Add(const Vec3& p) {
    positions.push_back(p);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A grid of (columns+1) x (rows+1) points from point(u, v), u and v in 0..1.
  template <class Point>
  void Grid(int columns, int rows, Point point) {
    uint32_t first = static_cast<uint32_t>(positions.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        Add(point(static_cast<float>(c) / static_cast<float>(columns),
                  static_cast<float>(r) / static_cast<float>(rows)));
      }
    }
    auto at = [&](int c, int r) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c)
        Quad(at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
    }
  }
  // A closed disc fan at height y facing up (up true) or down.
  void Disc(float y, float radius, int segments) {
    uint32_t centre = Add({0, y, 0});
    uint32_t first = static_cast<uint32_t>(positions.size());
    for (int i = 0; i < segments; ++i) {
      float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      Add({radius * std::cos(a), y, radius * std::sin(a)});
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
  b.Grid(segments, rings + 1, [&](float u, float v) {
    int ring = static_cast<int>(std::lround(v * static_cast<float>(rings + 1)));
    // Ring halfRings is duplicated so the straight part of a capsule has its own band.
    int latIndex = ring <= halfRings ? ring : ring - 1;
    float lat = -kPi / 2 + kPi * static_cast<float>(latIndex) / static_cast<float>(rings);
    float y = radius * std::sin(lat) + (ring <= halfRings ? -halfGap : halfGap);
    return Ring(2.0f * kPi * u, radius * std::cos(lat), y);
  });
}

void BuildCylinder(Builder& b) {
  constexpr int kSegments = 20;
  b.Grid(kSegments, 1, [](float u, float v) { return Ring(2 * kPi * u, 0.5f, -1.0f + 2.0f * v); });
  b.Disc(1.0f, 0.5f, kSegments);
  b.Disc(-1.0f, 0.5f, kSegments);
}

void BuildCone(Builder& b) {
  constexpr int kSegments = 20;
  b.Grid(kSegments, 1,
         [](float u, float v) { return Ring(2 * kPi * u, 0.5f * (1 - v), -0.5f + v); });
  b.Disc(-0.5f, 0.5f, kSegments);
}

void BuildTorus(Builder& b) {
  constexpr float kMajor = 0.35f;
  constexpr float kMinor = 0.15f;
  b.Grid(24, 12, [](float u, float v) {
    float a = 2 * kPi * u;
    float t = 2 * kPi * v;
    float r = kMajor + kMinor * std::cos(t);
    return Vec3(r * std::cos(a), kMinor * std::sin(t), r * std::sin(a));
  });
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
  auto step = [&](float t) { return kSteps[static_cast<size_t>(std::lround(t * 7.0f))]; };
  // Each face: a fixed axis with its sign, and the two axes the grid runs along.
  constexpr std::array<std::array<int, 3>, 3> kAxes = {{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}};
  for (const auto& axes : kAxes) {
    for (float side : {-0.5f, 0.5f}) {
      b.Grid(7, 7, [&](float u, float v) {
        Vec3 p;
        p[axes[0]] = side;
        p[axes[1]] = step(u);
        p[axes[2]] = step(v);
        return round(p);
      });
    }
  }
}

}  // namespace

Mesh::Mesh() : _id(gNextMeshId.fetch_add(1)) {}

void Mesh::Set(std::vector<Vec3> positions, std::vector<uint32_t> indices) {
  assert(indices.size() % 3 == 0 && "a mesh is made of whole triangles");
  _positions = std::move(positions);
  _indices = std::move(indices);
  ++_version;
}

void Mesh::SetPositions(const Vec3* positions, size_t count) {
  _positions.assign(positions, positions + count);
  ++_version;
}

Vec3 Mesh::BoundsMin() const {
  Vec3 low(0.0f);
  if (_positions.empty()) return low;
  low = _positions.front();
  for (const Vec3& p : _positions) low = glm::min(low, p);
  return low;
}

Vec3 Mesh::BoundsMax() const {
  Vec3 high(0.0f);
  if (_positions.empty()) return high;
  high = _positions.front();
  for (const Vec3& p : _positions) high = glm::max(high, p);
  return high;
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
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->Set(std::move(b.positions), std::move(b.indices));
  return mesh;
}

std::shared_ptr<const Mesh> PrimitiveMesh(MeshShape shape) {
  static std::mutex mutex;
  static std::array<std::shared_ptr<const Mesh>, 9> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache.at(static_cast<size_t>(shape));
  if (!slot) slot = BuildPrimitive(shape);
  return slot;
}

}  // namespace engine
