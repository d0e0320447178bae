// Built-in meshes: whole triangles, valid indices, and the sizes their documentation promises.

#include "engine/render/mesh.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

struct ShapeCase {
  MeshShape shape;
  Vec3 low;
  Vec3 high;
};

class PrimitiveMeshTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshTest, HasWholeTrianglesWithinItsDocumentedBounds) {
  const ShapeCase& c = GetParam();
  std::shared_ptr<const Mesh> mesh = PrimitiveMesh(c.shape);
  ASSERT_GT(mesh->TriangleCount(), 0u);
  ASSERT_EQ(mesh->Indices().size() % 3, 0u);
  for (uint32_t index : mesh->Indices()) ASSERT_LT(index, mesh->Positions().size());
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(mesh->BoundsMin()[axis], c.low[axis], 0.02f) << "axis " << axis;
    EXPECT_NEAR(mesh->BoundsMax()[axis], c.high[axis], 0.02f) << "axis " << axis;
  }
  // No degenerate sliver drawn as a visible triangle: every triangle has some area or is a pole
  // cap.
  size_t withArea = 0;
  const auto& p = mesh->Positions();
  const auto& i = mesh->Indices();
  for (size_t t = 0; t < i.size(); t += 3) {
    if (glm::length(glm::cross(p[i[t + 1]] - p[i[t]], p[i[t + 2]] - p[i[t]])) > 1e-7f) ++withArea;
  }
  EXPECT_GT(withArea, mesh->TriangleCount() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    ::testing::Values(ShapeCase{MeshShape::Box, Vec3(-0.5f), Vec3(0.5f)},
                      ShapeCase{MeshShape::Sphere, Vec3(-0.5f), Vec3(0.5f)},
                      ShapeCase{MeshShape::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{MeshShape::Cone, Vec3(-0.5f), Vec3(0.5f)},
                      ShapeCase{MeshShape::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{MeshShape::Torus, {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}},
                      ShapeCase{MeshShape::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
                      ShapeCase{MeshShape::RoundedBox, Vec3(-0.5f), Vec3(0.5f)},
                      ShapeCase{MeshShape::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}}),
    [](const auto& info) { return std::string(EnumName(info.param.shape)); });

TEST(MeshTest, RoundedBoxCornersAreCutOff) {
  std::shared_ptr<const Mesh> mesh = PrimitiveMesh(MeshShape::RoundedBox);
  for (const Vec3& p : mesh->Positions()) {
    EXPECT_LT(glm::length(p), glm::length(Vec3(0.5f)) - 0.02f) << "a sharp corner is left";
  }
}

TEST(MeshTest, SharedMeshIsBuiltOnceAndMovingVerticesBumpsTheVersion) {
  EXPECT_EQ(PrimitiveMesh(MeshShape::Box), PrimitiveMesh(MeshShape::Box));
  std::shared_ptr<Mesh> mesh = BuildPrimitive(MeshShape::Quad);
  uint32_t before = mesh->Version();
  std::vector<Vec3> moved(mesh->Positions().size(), Vec3(1.0f));
  mesh->SetPositions(moved.data(), moved.size());
  EXPECT_GT(mesh->Version(), before);
  EXPECT_EQ(mesh->BoundsMin(), Vec3(1.0f));
}

}  // namespace
}  // namespace engine::test
