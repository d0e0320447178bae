// The component registry: types by their short name and by C++ type.

#include "engine/scene/component_registry.h"

#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace engine::test {
namespace {

// Shares its short name with Probe, in another namespace.
class Impostor : public Component {};

TEST(ComponentRegistryTest, FindsTypesByShortNameAndByType) {
  const ComponentType* byName = ComponentRegistry::Find("Probe");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->name, "Probe");
  EXPECT_EQ(byName->type, std::type_index(typeid(Probe)));
  EXPECT_EQ(ComponentRegistry::Find(std::type_index(typeid(Probe))), byName);
  Probe probe;
  EXPECT_EQ(ComponentRegistry::Find(probe), byName);

  std::unique_ptr<Component> made = byName->create();
  EXPECT_NE(dynamic_cast<Probe*>(made.get()), nullptr);

  EXPECT_EQ(ComponentRegistry::Find("engine::test::Probe"), nullptr);
  EXPECT_EQ(ComponentRegistry::Find("probe"), nullptr);
}

TEST(ComponentRegistryTest, ASecondTypeWithTheSameShortNameIsRefused) {
  EXPECT_FALSE(ComponentRegistry::Add<Impostor>("other::Probe"));
  EXPECT_EQ(ComponentRegistry::Find("Probe")->type, std::type_index(typeid(Probe)));
  EXPECT_EQ(ComponentRegistry::Find(std::type_index(typeid(Impostor))), nullptr);
  // Registering the same type again is harmless.
  size_t count = ComponentRegistry::All().size();
  EXPECT_TRUE(ComponentRegistry::Add<Probe>("engine::test::Probe"));
  EXPECT_EQ(ComponentRegistry::All().size(), count);
}

}  // namespace
}  // namespace engine::test
