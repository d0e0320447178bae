// Materials: shared by name, copied per renderer on request, emission behind its keyword.

#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace engine::test {
namespace {

using MaterialTest = RenderTest;

// The Red fixture has a red main colour and a green emission colour, and leaves the emission
// keyword off. The tests below rely on all three, so changing that fixture changes their expected
// values.
TEST_F(MaterialTest, RenderersNamingOneMaterialShareIt) {
  MeshRenderer& a = AddRenderer("A", MeshShape::Box, "Red");
  MeshRenderer& b = AddRenderer("B", MeshShape::Sphere, "Red");
  // Two shared pointers compare equal only when they point at the same object, so two separately
  // loaded materials with equal colours would fail here.
  EXPECT_EQ(a.sharedMaterial(), b.sharedMaterial());
  EXPECT_EQ(a.sharedMaterial()->GetColor(), Color::Red());
  EXPECT_EQ(a.sharedMaterial()->GetColor(Material::kEmissionColor), Color::Green());
}

TEST_F(MaterialTest, ChangingOwnCopyLeavesSharedMaterialAndOtherRenderersUntouched) {
  MeshRenderer& flashed = AddRenderer("Flashed", MeshShape::Box, "Red");
  MeshRenderer& other = AddRenderer("Other", MeshShape::Box, "Red");
  std::shared_ptr<Material> shared = flashed.sharedMaterial();

  // The first call to material() is what makes the copy. The shared pointer was taken before it,
  // so both objects can be compared after the changes.
  std::shared_ptr<Material> own = flashed.material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(flashed.material(), own) << "the copy is made once, on the first request";
  // The three changes cover a keyword, a named colour and the main colour, since a copy that still
  // shared just one of these with its source would leak that change to the other renderers.
  own->EnableKeyword(Material::kEmissionKeyword);
  own->SetColor(Material::kEmissionColor, Color::White());
  own->SetColor(Color::Blue());

  EXPECT_FALSE(shared->IsKeywordEnabled(Material::kEmissionKeyword));
  EXPECT_EQ(shared->GetColor(Material::kEmissionColor), Color::Green());
  EXPECT_EQ(shared->GetColor(), Color::Red());
  EXPECT_EQ(other.sharedMaterial(), shared);
  // Asking for sharedMaterial() on the line above must not make a copy, or this check would fail.
  EXPECT_FALSE(other.HasOwnMaterial());

  // What is drawn follows the same split.
  std::vector<DrawInstance> drawn;
  // Both calls append to the same vector, so the order of the calls decides the indices: drawn[0]
  // belongs to the flashed renderer and drawn[1] to the other.
  flashed.CollectDraws({}, drawn);
  other.CollectDraws({}, drawn);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].color, Color::Blue());
  EXPECT_EQ(drawn[0].emission, Color::White());
  EXPECT_EQ(drawn[1].color, Color::Red());
  // The shared material still holds green as its emission colour, yet black is drawn, because its
  // keyword was never enabled.
  EXPECT_EQ(drawn[1].emission, Color::Black());
}

TEST_F(MaterialTest, OwnCopyStartsFromTheSharedSettings) {
  MeshRenderer& renderer = AddRenderer("R", MeshShape::Box, "Red");
  // The keyword is set on the shared material before material() is called, so finding it on the
  // copy shows that keywords are taken over as well as colours. The change reaches the cached
  // material, which the fixture drops again in TearDown.
  renderer.sharedMaterial()->EnableKeyword("_RIM");
  std::shared_ptr<Material> own = renderer.material();
  EXPECT_EQ(own->GetColor(), Color::Red());
  EXPECT_EQ(own->GetColor(Material::kEmissionColor), Color::Green());
  EXPECT_TRUE(own->IsKeywordEnabled("_RIM"));
  // The copy has equal settings but an id of its own, so ids tell the two apart where their
  // contents do not.
  EXPECT_NE(own->Id(), renderer.sharedMaterial()->Id());
}

TEST_F(MaterialTest, EmissionShowsOnlyWhileItsKeywordIsEnabled) {
  Material material;
  material.SetColor(Material::kEmissionColor, Color::White());
  // Setting the colour alone has no visible effect: Emission() gives black until the keyword is
  // on, while GetColor() would report the stored white.
  EXPECT_EQ(material.Emission(), Color::Black());
  material.EnableKeyword(Material::kEmissionKeyword);
  EXPECT_EQ(material.Emission(), Color::White());
  material.DisableKeyword(Material::kEmissionKeyword);
  EXPECT_EQ(material.Emission(), Color::Black());
}

TEST_F(MaterialTest, ColourPropertiesByName) {
  Material material;
  EXPECT_EQ(material.GetColor("_Tint"), Color::Black()) << "an unknown property reads as black";
  // Checked after the read above, so it also shows that reading an unknown property does not add
  // it.
  EXPECT_FALSE(material.HasProperty("_Tint"));
  material.SetColor("_Tint", Color::Green());
  // Written by name and read back below through GetColor() without a name, which ties the two to
  // the same property.
  material.SetColor(Material::kMainColor, Color::Blue());
  EXPECT_EQ(material.GetColor("_Tint"), Color::Green());
  EXPECT_EQ(material.GetColor(), Color::Blue());
  EXPECT_TRUE(material.HasProperty("_Tint"));
}

TEST_F(MaterialTest, MissingOrBrokenMaterialIsAnErrorNamingTheFile) {
  auto missing = Materials::Load("Nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("Nope.json"), std::string::npos) << missing.error();
  auto broken = Materials::Load("Broken");
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("Broken.json"), std::string::npos) << broken.error();
  EXPECT_NE(broken.error().find("colour"), std::string::npos) << broken.error();
}

TEST_F(MaterialTest, AMaterialNameThatLeavesTheMaterialsFolderIsRefused) {
  // The first name would lead back to an existing fixture and is refused all the same, because the
  // name is judged and not the place it ends at.
  for (const char* name : {"../materials/Red", "/etc/hostname", "x/../../Red"}) {
    auto loaded = Materials::Load(name);
    ASSERT_FALSE(loaded.ok()) << name;
    EXPECT_NE(loaded.error().find("not an asset name"), std::string::npos) << loaded.error();
  }
  // The same refusal has to come through a template field, with the file, the JSON pointer and the
  // quoted name put in front of the reason.
  auto parsed = Template::Parse(
      R"({"components": [{"type": "MeshRenderer", "fields": {"material": "../materials/Red"}}]})",
      "lamp.json");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(),
            "lamp.json: /components/0/fields/material: material \"../materials/Red\": not an "
            "asset name: a \"..\" part leaves the asset folder");
}

TEST_F(MaterialTest, ContentNamingAMissingMaterialIsALoadErrorAtItsPointer) {
  auto parsed = Template::Parse(R"({"name": "Lamp", "children": [{"name": "Shade", "components": [
      {"type": "MeshRenderer", "fields": {"material": "Bleu"}}]}]})",
                                "lamp.json");
  ASSERT_FALSE(parsed.ok());
  // The tail is taken from Materials::Load itself, so this pins only the prefix and that the
  // loader's own message is passed on unchanged.
  EXPECT_EQ(parsed.error(), "lamp.json: /children/0/components/0/fields/material: " +
                                Materials::Load("Bleu").error());
  auto wrongType = Template::Parse(
      R"({"components": [{"type": "MeshRenderer", "fields": {"material": 4}}]})", "lamp.json");
  ASSERT_FALSE(wrongType.ok());
  EXPECT_EQ(wrongType.error(),
            "lamp.json: /components/0/fields/material: expected a material name or null, got 4");
  // null names none: the renderer draws with the default.
  auto plain = Template::Parse(
      R"({"components": [{"type": "MeshRenderer", "fields": {"material": null}}]})", "lamp.json");
  ASSERT_TRUE(plain.ok()) << plain.error();
  auto* renderer = Instantiate(world, *plain.value()).GetComponent<MeshRenderer>();
  EXPECT_EQ(renderer->MaterialName(), "");
  EXPECT_EQ(renderer->sharedMaterial(), Materials::Default());
}

TEST_F(MaterialTest, CopiedRendererNamesTheSameMaterial) {
  MeshRenderer& original = AddRenderer("Original", MeshShape::Torus, "Blue");
  Node* copy = Instantiate(original.GetNode());
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Shape(), MeshShape::Torus);
  // Comparing pointers shows that copying the node neither loads the material again nor gives the
  // new renderer a copy of its own.
  EXPECT_EQ(copied->sharedMaterial(), original.sharedMaterial());
}

}  // namespace
}  // namespace engine::test
