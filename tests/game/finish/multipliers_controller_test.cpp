/*
 * Checks that the controller gives each band renderer a material of its own, so that lighting one
 * band leaves the other dark, and that a controller without renderers has an empty list. The
 * finishes are small templates parsed from inline JSON, instantiated in a bare world and stepped
 * once before the materials are read.
 */
#include "game/finish/multipliers_controller.h"

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/material.h"
#include "engine/scene/scene.h"

namespace game::test {
namespace {

// Returns null when the list is shorter than the index asks for, so a test can tell "no such band"
// without reading past the end.
std::shared_ptr<engine::Material> BandsOf(engine::World& world, const std::string& json,
                                          size_t index) {
  auto parsed = engine::Template::Parse(json, "bands.json");
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  engine::Node& node = engine::Instantiate(world, *parsed.value());
  world.Step(0.1f);
  const auto& materials = node.GetComponent<MultipliersController>()->MultipliersMaterials();
  return index < materials.size() ? materials[index] : nullptr;
}

TEST(MultipliersControllerTest, BandsSharingAMaterialFlashAlone) {
  engine::LogCapture logs;
  engine::World world;
  auto parsed = engine::Template::Parse(R"({"name": "Finish", "components": [
      {"type": "MultipliersController", "fields": {"multipliersRenderers": ["A", "B"]}}],
    "children": [
      {"name": "A", "components": [{"type": "MeshRenderer"}]},
      {"name": "B", "components": [{"type": "MeshRenderer"}]}]})",
                                        "bands.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  engine::Node& node = engine::Instantiate(world, *parsed.value());
  world.Step(0.1f);
  const auto& materials = node.GetComponent<MultipliersController>()->MultipliersMaterials();
  ASSERT_EQ(materials.size(), 2u);
  // Both renderers name no material, so they share the default one.
  ASSERT_NE(materials[0], materials[1]);
  // The split copies the look: B's own material starts with the default one's emission colour.
  EXPECT_EQ(engine::Materials::Default()->GetColor(engine::Material::kEmissionColor),
            materials[1]->GetColor(engine::Material::kEmissionColor));
  // Noted before A is lit, so that any leak from A into B shows as a difference.
  const engine::Color before = materials[1]->GetColor(engine::Material::kEmissionColor);
  materials[0]->EnableKeyword(engine::Material::kEmissionKeyword);
  materials[0]->SetColor(engine::Material::kEmissionColor, engine::Color::White());
  EXPECT_FALSE(materials[1]->IsKeywordEnabled(engine::Material::kEmissionKeyword));
  EXPECT_EQ(materials[1]->GetColor(engine::Material::kEmissionColor), before);
  // The listed material is the one B's renderer draws with; a flash set on a detached copy would
  // never be seen.
  EXPECT_EQ(materials[1], node.Find("B")->GetComponent<engine::MeshRenderer>()->material());
}

TEST(MultipliersControllerTest, NoBandsGiveNoMaterials) {
  engine::LogCapture logs;
  engine::World world;
  EXPECT_EQ(BandsOf(world, R"({"components": [{"type": "MultipliersController"}]})", 0), nullptr);
}

}  // namespace
}  // namespace game::test
