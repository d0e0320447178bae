// The layer-collision matrix read from scene data.

#include "engine/physics3d/layer_collision_matrix.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"
#include "engine/scene/template.h"

namespace engine {
namespace {

TEST(LayerCollisionMatrixTest, TheIgnoredPairsStopMeetingBothWaysAndTheRestMeet) {
  World world;
  Node& node = world.CreateNode("Layers");
  // Kept inactive while the component is added and filled: the pairs take effect when the matrix
  // wakes, so waking it earlier would apply an empty list.
  node.SetActive(false);
  auto& matrix = node.AddComponent<LayerCollisionMatrix>();
  auto read = ReadFieldsFromJson(R"({"ignored": [{"a": 8, "b": 10}, {"a": 11, "b": 11}]})", matrix);
  ASSERT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  node.SetActive(true);  // wakes now
  Physics& physics = Physics::Of(world);
  EXPECT_FALSE(physics.LayersCollide(8, 10));
  // The data lists this pair only as 8 then 10, so asking in reverse shows that one entry covers
  // both orders.
  EXPECT_FALSE(physics.LayersCollide(10, 8));
  EXPECT_FALSE(physics.LayersCollide(11, 11));
  // Layers 8 and 11 each appear in an ignored pair, but not together, so they still meet.
  EXPECT_TRUE(physics.LayersCollide(8, 11));
  EXPECT_TRUE(physics.LayersCollide(0, 0));
}

TEST(LayerCollisionMatrixTest, PairsNameLayersAsThePhysicsSettingsDo) {
  World world;
  Node& node = world.CreateNode("Layers");
  node.SetActive(false);
  auto& matrix = node.AddComponent<LayerCollisionMatrix>();
  // A pair may mix a name with a number: "Obstacle" resolves to 11, making the second pair 11 with
  // 11, a layer that ignores itself.
  auto read = ReadFieldsFromJson(
      R"({"ignored": [{"a": "Player", "b": "Clothes"}, {"a": "Obstacle", "b": 11}]})", matrix);
  ASSERT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  node.SetActive(true);
  Physics& physics = Physics::Of(world);
  EXPECT_FALSE(physics.LayersCollide(8, 10));
  EXPECT_FALSE(physics.LayersCollide(11, 11));
  EXPECT_TRUE(physics.LayersCollide(8, 11));
}

TEST(LayerCollisionMatrixTest, ALayerOutsideTheRangeIsSkippedWithAnError) {
  LogCapture log;
  World world;
  Node& node = world.CreateNode("Layers");
  node.SetActive(false);
  auto& matrix = node.AddComponent<LayerCollisionMatrix>();
  // The bad pair comes first, so the check on 2 and 5 proves that skipping it does not end the
  // reading of the list.
  matrix.ignored = {{3, 40}, {2, 5}};
  node.SetActive(true);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "layers 3 and 40 are not both within 0-31"));
  EXPECT_FALSE(Physics::Of(world).LayersCollide(2, 5));
}

}  // namespace
}  // namespace engine
