#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

namespace engine::test {

// Materials come from tests/engine/render/fixtures/materials; every test starts with an empty
// cache.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAssetDirectory(WASHER_TEST_DIR "/fixtures");
    Materials::ClearCache();
  }
  void TearDown() override { Materials::ClearCache(); }

  MeshRenderer& AddRenderer(const std::string& name, MeshShape shape, const std::string& material,
                            const Vec3& position = Vec3(0.0f), const std::string& moreFields = "") {
    Node& node = world.CreateNode(name);
    node.SetLocalPosition(position);
    // Fields are set the way content sets them: through reflection, before Awake.
    auto renderer = std::make_unique<MeshRenderer>();
    auto read =
        ReadFieldsFromJson(fmt::format(R"({{"mesh": "{}", "material": "{}"{}}})", EnumName(shape),
                                       material, moreFields.empty() ? "" : ", " + moreFields),
                           *renderer);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
    return static_cast<MeshRenderer&>(node.AttachComponent(std::move(renderer)));
  }

  LogCapture logs;
  World world;
};

}  // namespace engine::test
