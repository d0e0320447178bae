// The props and floor obstacles as content makes them: placed at a level's ground height, each
// one stands on it (its lowest part neither sunk into the ground nor hovering), and the props
// cast a shadow there (the spikes' flat base covers its own).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/core.h"
#include "engine/core/paths.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"

namespace game::test {
namespace {

// How far a prop's lowest part may be off its node's height; content places props by their node.
constexpr float kStandTolerance = 0.02f;

struct Prop {
  std::string name;
  bool castsShadow = true;
};

void PrintTo(const Prop& prop, std::ostream* out) {
  *out << prop.name;
}

class PropTemplateTest : public ::testing::TestWithParam<Prop> {
 protected:
  void SetUp() override {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::Templates::ClearCache();
  }
  engine::World world;
};

TEST_P(PropTemplateTest, StandsWhereItIsPlacedAndCastsItsShadow) {
  auto prop = engine::Templates::Load(GetParam().name);
  ASSERT_TRUE(prop.ok()) << prop.error();
  const engine::Vec3 ground(5.0f, 0.5f, 0.0f);
  engine::Node& node = engine::Instantiate(world, *prop.value(), ground, engine::Quat(1, 0, 0, 0));
  float lowest = std::numeric_limits<float>::max();
  std::string lowestPart;
  bool castsShadow = false;
  for (engine::MeshRenderer* renderer : node.GetComponentsInChildren<engine::MeshRenderer>()) {
    engine::Vec3 low;
    engine::Vec3 high;
    renderer->WorldBounds(low, high);
    if (low.y < lowest) {
      lowest = low.y;
      lowestPart = renderer->GetNode().Name();
    }
    castsShadow |= renderer->shadowRadius > 0.0f;
  }
  EXPECT_NEAR(lowest, ground.y, kStandTolerance) << "lowest part: " << lowestPart;
  EXPECT_EQ(castsShadow, GetParam().castsShadow);
}

INSTANTIATE_TEST_SUITE_P(Props, PropTemplateTest,
                         ::testing::Values(Prop{"books"}, Prop{"cat"}, Prop{"lamp"},
                                           Prop{"spikes", false}),
                         [](const ::testing::TestParamInfo<Prop>& each) {
                           return each.param.name;
                         });

}  // namespace
}  // namespace game::test
