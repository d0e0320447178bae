// Material colour tweens: a renderer's own copy, or a shared material for an owner.

#include "engine/render/material_tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_test_support.h"

namespace engine::test {
namespace {

using MaterialTweensTest = RenderTest;

TEST_F(MaterialTweensTest, RendererColourTweenChangesOnlyItsOwnCopy) {
  MeshRenderer& flashed = AddRenderer("Flashed", MeshShape::Box, "Red");
  MeshRenderer& other = AddRenderer("Other", MeshShape::Box, "Red");
  const Color glow{0.25f, 0.5f, 1.0f, 1.0f};
  // Two tweens run on one renderer at once, one for the main colour and one for the emission
  // colour. Neither may replace the other, and both must write to the same own copy.
  MaterialTweens::Color(flashed, Color::White(), 0.25f);
  MaterialTweens::Color(flashed, glow, 0.25f, Material::kEmissionColor);
  // 15 steps of 1/60 s make 0.25 s, the full duration, so the exact comparisons below need each
  // tween to finish on its target value.
  for (int i = 0; i < 15; ++i) world.Step(1.0f / 60.0f);
  EXPECT_EQ(flashed.material()->GetColor(), Color::White());
  EXPECT_EQ(flashed.material()->GetColor(Material::kEmissionColor), glow);
  EXPECT_EQ(flashed.sharedMaterial()->GetColor(), Color::Red());
  EXPECT_EQ(other.sharedMaterial()->GetColor(), Color::Red());
  EXPECT_FALSE(other.HasOwnMaterial());
}

TEST_F(MaterialTweensTest, SharedMaterialTweenDiesWithItsOwner) {
  MeshRenderer& renderer = AddRenderer("Band", MeshShape::Box, "Red");
  std::shared_ptr<Material> shared = renderer.sharedMaterial();
  Node& owner = world.CreateNode("owner");
  std::vector<std::string> log;
  MaterialTweens::Color(owner, shared, Color::Black(), 1.0f)
      .OnComplete([&log] { log.emplace_back("complete"); })
      .OnKill([&log] { log.emplace_back("kill"); });
  for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
  world.Destroy(owner);  // at the end of this frame, after its tween moved once more
  world.Step(1.0f / 60.0f);
  const Color midway = shared->GetColor();
  EXPECT_NE(midway, Color::Red());
  // Another full second passes, enough for the 1 s tween to reach black if it were still running.
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
  EXPECT_EQ(shared->GetColor(), midway);
  // Comparing the whole log also shows that the kill callback ran exactly once and that completion
  // was not reported.
  EXPECT_EQ(log, std::vector<std::string>{"kill"});
}

}  // namespace
}  // namespace engine::test
