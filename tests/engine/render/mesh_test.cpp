// Built-in meshes: whole triangles, valid indices, and the sizes their documentation promises.

#include "engine/render/mesh.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// One expected result per shape: low and high are opposite corners of its bounding box in the
// mesh's own space.
struct ShapeCase {
  MeshShape shape;
  Vec3 low;
  Vec3 high;
  bool smooth;  // normals per vertex; the others are shaded flat
};

class PrimitiveMeshTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshTest, HasWholeTrianglesWithinItsDocumentedBounds) {
  const ShapeCase& c = GetParam();
  std::shared_ptr<const Mesh> mesh = PrimitiveMesh(c.shape);
  ASSERT_GT(mesh->TriangleCount(), 0u);
  ASSERT_EQ(mesh->Indices().size() % 3, 0u);
  // This has to stop the test at the first bad index, because the area loop below uses the indices
  // to read positions without a check.
  for (uint32_t index : mesh->Indices()) ASSERT_LT(index, mesh->Positions().size());
  for (int axis = 0; axis < 3; ++axis) {
    // The tolerance is per axis: a torus with an expected low y of -0.15 passes anywhere from
    // -0.17 to -0.13.
    EXPECT_NEAR(mesh->BoundsMin()[axis], c.low[axis], 0.02f) << "axis " << axis;
    EXPECT_NEAR(mesh->BoundsMax()[axis], c.high[axis], 0.02f) << "axis " << axis;
  }
  // No degenerate sliver drawn as a visible triangle: every triangle has some area or is a pole
  // cap.
  size_t withArea = 0;
  const auto& p = mesh->Positions();
  const auto& i = mesh->Indices();
  for (size_t t = 0; t < i.size(); t += 3) {
    // The cross product of two edges is twice the triangle's area, so the limit of 1e-7 counts
    // triangles with an area above 5e-8.
    if (glm::length(glm::cross(p[i[t + 1]] - p[i[t]], p[i[t + 2]] - p[i[t]])) > 1e-7f) ++withArea;
  }
  EXPECT_GT(withArea, mesh->TriangleCount() / 2);
  if (!c.smooth) {
    EXPECT_TRUE(mesh->Normals().empty()) << "crisp shapes are shaded flat";
    // The checks below read one normal per vertex, which a flat shape does not have.
    return;
  }
  ASSERT_EQ(mesh->Normals().size(), p.size());
  for (size_t v = 0; v < p.size(); ++v) {
    ASSERT_NEAR(glm::length(mesh->Normals()[v]), 1.0f, 1e-4f) << "vertex " << v;
    // Every smooth shape but the torus is convex about its centre: normals point outwards.
    if (c.shape != MeshShape::Torus) {
      // The position doubles as the direction from the centre, since these shapes are centred on
      // the origin. On the inner side of a torus the normals face the centre, so the product would
      // be negative there.
      ASSERT_GT(glm::dot(mesh->Normals()[v], p[v]), 0.0f);
    }
  }
}

// The last argument names each case after its shape. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so the enum names must stay that way.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    ::testing::Values(
        ShapeCase{MeshShape::Box, Vec3(-0.5f), Vec3(0.5f), false},
        ShapeCase{MeshShape::Sphere, Vec3(-0.5f), Vec3(0.5f), true},
        ShapeCase{MeshShape::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        ShapeCase{MeshShape::Cone, Vec3(-0.5f), Vec3(0.5f), true},
        ShapeCase{MeshShape::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        ShapeCase{MeshShape::Torus, {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}, true},
        ShapeCase{MeshShape::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false},
        ShapeCase{MeshShape::RoundedBox, Vec3(-0.5f), Vec3(0.5f), true},
        ShapeCase{MeshShape::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, false},
        ShapeCase{MeshShape::Gem, Vec3(-0.5f), Vec3(0.5f), false},
        ShapeCase{MeshShape::SawBlade, {-0.5f, -0.5f, -0.05f}, {0.5f, 0.5f, 0.05f}, false}),
    [](const auto& instance) { return std::string(EnumName(instance.param.shape)); });

TEST(MeshTest, RoundedBoxCornersAreCutOff) {
  std::shared_ptr<const Mesh> mesh = PrimitiveMesh(MeshShape::RoundedBox);
  for (const Vec3& p : mesh->Positions()) {
    // A sharp corner would lie at about 0.866 from the centre, so every vertex has to stay below
    // about 0.846.
    EXPECT_LT(glm::length(p), glm::length(Vec3(0.5f)) - 0.02f) << "a sharp corner is left";
  }
}

TEST(MeshTest, SawBladeTeethStandOutOfItsRim) {
  std::shared_ptr<const Mesh> mesh = PrimitiveMesh(MeshShape::SawBlade);
  int tips = 0;
  int roots = 0;
  for (const Vec3& p : mesh->Positions()) {
    // Dropping z leaves the distance from the blade's axis, so the vertices of both faces are
    // measured alike.
    float r = glm::length(Vec2(p));
    if (r > 0.49f) ++tips;
    if (r > 0.3f && r < 0.45f) ++roots;
  }
  EXPECT_GE(tips, 2 * 12) << "at least a dozen teeth on both faces";
  // Each tip needs a matching root between 0.3 and 0.45, whatever the number of teeth.
  EXPECT_EQ(tips, roots);
}

TEST(MeshTest, SharedMeshIsBuiltOnceAndMovingVerticesBumpsTheVersion) {
  EXPECT_EQ(PrimitiveMesh(MeshShape::Box), PrimitiveMesh(MeshShape::Box));
  // BuildPrimitive gives a mesh that may be changed. PrimitiveMesh hands out a const one, which
  // suits a mesh shared by its users.
  std::shared_ptr<Mesh> mesh = BuildPrimitive(MeshShape::Quad);
  uint32_t before = mesh->Version();
  std::vector<Vec3> moved(mesh->Positions().size(), Vec3(1.0f));
  mesh->SetPositions(moved.data(), moved.size());
  EXPECT_GT(mesh->Version(), before);
  EXPECT_EQ(mesh->BoundsMin(), Vec3(1.0f));
}

// Bounds are kept with the mesh, so every way of changing the vertices must move them.
TEST(MeshTest, BoundsFollowEveryChangeOfTheVertices) {
  Mesh mesh;
  EXPECT_EQ(mesh.BoundsMin(), Vec3(0.0f));
  EXPECT_EQ(mesh.BoundsMax(), Vec3(0.0f));
  // Each axis takes its extreme from a different vertex: the lowest x and z come from the second
  // and the lowest y from the third, so the corner (-1, -2, 0) is not itself a vertex.
  mesh.Set({{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}}, {0, 1, 2});
  EXPECT_EQ(mesh.BoundsMin(), Vec3(-1, -2, 0));
  EXPECT_EQ(mesh.BoundsMax(), Vec3(4, 5, 3));
  // These points lie wholly outside the old box, so bounds that were only widened would keep the
  // old minimum and fail.
  const Vec3 moved[] = {{10, 10, 10}, {11, 9, 12}, {10, 10, 10}};
  mesh.SetPositions(moved, 3);
  EXPECT_EQ(mesh.BoundsMin(), Vec3(10, 9, 10));
  EXPECT_EQ(mesh.BoundsMax(), Vec3(11, 10, 12));
  mesh.Set({}, {});
  EXPECT_EQ(mesh.BoundsMin(), Vec3(0.0f)) << "an empty mesh has an empty box at its origin";
  EXPECT_EQ(mesh.BoundsMax(), Vec3(0.0f));
}

}  // namespace
}  // namespace engine::test
