// Layer names from the physics settings: a node's layer and layer masks given
// by name in content, checked at load, written back by name.

#include "engine/scene/layers.h"

#include <gtest/gtest.h>

#include "engine/scene/component_registry.h"
#include "scene_test_support.h"

namespace engine::test {
namespace {

// What a vacuum keeps: the layers it looks in and the one that marks obstacles.
class LayerUser final : public Component {
 public:
  // One bit per layer, so content can give this as one name, a list mixing names and numbers, or
  // raw bits. The marker below is a single layer index.
  LayerMask found;
  LayerIndex marker;
  void Reflect(Fields& f) override {
    f("found", found);
    f("marker", marker);
  }
};

}  // namespace
}  // namespace engine::test

// Registration lets "type": "LayerUser" in the JSON below resolve to this class. Without it,
// parsing would stop at an unknown component type.
ENGINE_REGISTER_COMPONENT(engine::test::LayerUser)

namespace engine::test {
namespace {

class LayersTest : public SceneTest {
 protected:
  // The base class goes first because it points the asset folder at the fixtures, and the reload
  // has to come after that. Layer names are reached through static calls and outlive a fixture
  // object, so they are reloaded on both sides of each test.
  void SetUp() override {
    SceneTest::SetUp();
    Layers::Reload();
  }
  void TearDown() override {
    Layers::Reload();
    SceneTest::TearDown();
  }
};

// The capture is created after SetUp has called Reload, yet it must hold the errors for entries 3
// and 4. So the settings have to be read at the first lookup, not inside Reload.
TEST_F(LayersTest, TheSettingsNameLayersAndBrokenEntriesAreLeftOutWithAnError) {
  LogCapture captured;
  EXPECT_EQ(Layers::NameToLayer("Clothes"), 10);
  EXPECT_EQ(Layers::NameToLayer("Obstacle"), 11);
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Far"), -1);
  EXPECT_EQ(Layers::LayerToName(8), "Player");
  EXPECT_EQ(Layers::LayerToName(12), "") << "a name given twice keeps its first layer";
  // 32 is one past the last layer, and it gets the same empty name as a layer nobody named.
  EXPECT_EQ(Layers::LayerToName(32), "");
  EXPECT_TRUE(
      captured.ContainsSubstring(LogLevel::Error, "/layers/3: layer 40 is not within 0-31"));
  EXPECT_TRUE(
      captured.ContainsSubstring(LogLevel::Error, "/layers/4: \"Clothes\" already names layer 10"));
  EXPECT_EQ(Layers::GetMask({"Clothes", "Obstacle"}), LayerMask{(1 << 10) | (1 << 11)});
  // An unknown name adds no bit and logs an error, so the mask is still 1 << 10 = 1024. In content
  // the same mistake fails the whole load.
  EXPECT_EQ(Layers::GetMask({"Clothes", "Socks"}), LayerMask{1 << 10});
  EXPECT_TRUE(captured.ContainsSubstring(LogLevel::Error, "No layer is named \"Socks\""));
}

TEST_F(LayersTest, ContentNamesLayersAndMasksAndTheyAreWrittenBackByName) {
  auto parsed = Template::Parse(R"({"name": "Machine", "layer": "Player", "children": [
      {"name": "Vacuum", "layer": 3, "components": [{"type": "LayerUser", "fields": {
          "found": ["Clothes", "Obstacle", 2], "marker": "Obstacle"}}]},
      {"name": "Other", "components": [{"type": "LayerUser", "fields": {
          "found": "Clothes", "marker": 5}}]},
      {"name": "Raw", "components": [{"type": "LayerUser", "fields": {"found": -1}}]}]})",
                                "machine.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const Node& root = parsed.value()->Prototype();
  EXPECT_EQ(root.Layer(), 8);
  EXPECT_EQ(root.Find("Vacuum")->Layer(), 3);
  const auto* vacuum = root.Find("Vacuum")->GetComponent<LayerUser>();
  // The list mixes names with the number 2: 1024 + 2048 + 4 = 3084.
  EXPECT_EQ(vacuum->found.value, (1 << 10) | (1 << 11) | (1 << 2));
  EXPECT_TRUE(vacuum->found.Contains(11));
  EXPECT_FALSE(vacuum->found.Contains(8));
  EXPECT_EQ(vacuum->marker, 11);
  const auto* other = root.Find("Other")->GetComponent<LayerUser>();
  EXPECT_EQ(other->found.value, 1 << 10);
  EXPECT_EQ(other->marker, 5);
  // -1 has all 32 bits set, so it selects every layer.
  EXPECT_EQ(root.Find("Raw")->GetComponent<LayerUser>()->found.value, -1);

  // This component belongs to no node; writing its fields needs only Reflect.
  LayerUser named;
  named.found = Layers::GetMask({"Clothes", "Obstacle"});
  named.marker = {11};
  EXPECT_EQ(Json::parse(WriteFieldsToJson(named)),
            Json::parse(R"({"found": ["Clothes", "Obstacle"], "marker": "Obstacle"})"));
  // One unnamed bit turns the whole mask into a number, 1024 + 8 = 1032, and Clothes loses its
  // name in the output too.
  named.found = {(1 << 10) | (1 << 3)};  // layer 3 has no name: the bits as they are
  named.marker = {3};
  EXPECT_EQ(Json::parse(WriteFieldsToJson(named)), Json::parse(R"({"found": 1032, "marker": 3})"));
}

struct LayerError {
  const char* name;
  const char* json;
  const char* expected;
};

void PrintTo(const LayerError& c, std::ostream* out) {
  *out << c.name;
}

class LayerErrorTest : public LayersTest, public ::testing::WithParamInterface<LayerError> {};

TEST_P(LayerErrorTest, IsALoadErrorAtItsPointer) {
  auto parsed = Template::Parse(GetParam().json, "level.json");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().expected);
}

// A macro, so that it joins the neighbouring string literals. It lists the fixture's named layers
// by rising index and has to change with the settings file.
#define NAMED "(named layers: Default (0), Player (8), Clothes (10), Obstacle (11))"
// In the mask case the pointer ends in /1, the position of the bad name in the list. 4294967296 is
// 2^32, which needs a 33rd bit.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerErrorTest,
    ::testing::Values(
        LayerError{"UnknownNodeLayer", R"({"layer": "Cloths"})",
                   "level.json: /layer: no layer is named \"Cloths\" " NAMED},
        LayerError{
            "UnknownNameInAMask",
            R"({"components": [{"type": "LayerUser", "fields": {"found": ["Clothes", "Obstacles"]}}]})",
            "level.json: /components/0/fields/found/1: no layer is named \"Obstacles\" " NAMED},
        LayerError{"LayerNumberOutOfRange",
                   R"({"components": [{"type": "LayerUser", "fields": {"marker": 32}}]})",
                   "level.json: /components/0/fields/marker: expected a layer name or a layer "
                   "from 0 to 31, got 32"},
        LayerError{
            "MaskBeyond32Bits",
            R"({"components": [{"type": "LayerUser", "fields": {"found": 4294967296}}]})",
            "level.json: /components/0/fields/found: 4294967296 does not fit 32 layer bits"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace engine::test
