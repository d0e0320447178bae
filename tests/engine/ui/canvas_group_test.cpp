// Fade groups multiply their alphas down the subtree, into the drawn vertices.

#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace engine::test {
namespace {

class CanvasGroupTest : public UiTest {
 protected:
  // The alpha of the first vertex drawn for the image named name.
  float DrawnAlphaOf(const Image& image) {
    UiSystem::Of(world).Draw();
    const auto& vertices = UiSystem::Of(world).Vertices();
    // Each quad takes six vertices, two triangles, so this looks at the first vertex of each. The
    // size test keeps a short tail from being read.
    for (size_t i = 0; i + 5 < vertices.size(); i += 6) {
      const Color& c = vertices[i].color;
      // The image is recognised by its red and green alone, compared exactly. Images drawn
      // together in a test must therefore differ in one of the two, or the first one drawn is
      // returned.
      if (c.r == image.GetColor().r && c.g == image.GetColor().g) return c.a;
    }
    // No real alpha is negative, so this cannot be mistaken for a faded image.
    return -1.0f;  // not drawn
  }
};

TEST_F(CanvasGroupTest, NestedGroupsMultiplyTheirAlphas) {
  Node& outer = AddRect("Outer", {0, 0}, {400, 400});
  Node& inner = AddRect("Inner", {0, 0}, {200, 200}, &outer);
  Node& leaf = AddRect("Leaf", {0, 0}, {100, 100}, &inner);
  outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
  inner.AddComponent<CanvasGroup>().SetAlpha(0.4f);
  auto& image = leaf.AddComponent<Image>();
  image.SetColor({0.2f, 0.9f, 0.1f, 0.5f});
  // The groups alone give 0.5 * 0.4 = 0.2. The image's own alpha of 0.5 is not part of that and
  // comes in only in the vertices, which makes 0.1.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.2f);
  EXPECT_FLOAT_EQ(DrawnAlphaOf(image), 0.5f * 0.5f * 0.4f);
}

TEST_F(CanvasGroupTest, GroupFadesGraphicsOnItsOwnNodeAndNotItsSiblings) {
  Node& faded = AddRect("Faded", {0, 0}, {400, 400});
  faded.AddComponent<CanvasGroup>().SetAlpha(0.25f);
  auto& own = faded.AddComponent<Image>();
  own.SetColor({0.3f, 0.3f, 0.3f, 1.0f});
  auto& sibling = AddRect("Sibling", {0, 0}, {100, 100}).AddComponent<Image>();
  sibling.SetColor({0.7f, 0.7f, 0.7f, 1.0f});
  EXPECT_FLOAT_EQ(DrawnAlphaOf(own), 0.25f);
  EXPECT_FLOAT_EQ(DrawnAlphaOf(sibling), 1.0f);
}

TEST_F(CanvasGroupTest, DisabledGroupAndZeroAlpha) {
  Node& node = AddRect("Node", {0, 0}, {100, 100});
  auto& group = node.AddComponent<CanvasGroup>();
  auto& image = node.AddComponent<Image>();
  image.SetColor({0.6f, 0.1f, 0.1f, 1.0f});
  group.SetAlpha(0.0f);
  EXPECT_FLOAT_EQ(DrawnAlphaOf(image), -1.0f) << "a fully faded graphic adds no vertices";
  // The group still holds alpha 0, but a disabled group is left out of the product, so the image
  // is back at full alpha.
  group.SetEnabled(false);
  EXPECT_FLOAT_EQ(DrawnAlphaOf(image), 1.0f);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(node), 1.0f);
}

TEST_F(CanvasGroupTest, ImageFillShowsTheLeftPartOfItsRectangle) {
  auto& image = AddRect("Bar", {0, 0}, {400, 40}).AddComponent<Image>();
  image.SetColor({0.1f, 0.8f, 0.4f, 1.0f});
  // The bar is 400 wide and centred on 540, so it runs from 340 to 740. A quarter of it ends at
  // 440, which is pixel 220 at scale 0.5.
  image.SetFillAmount(0.25f);
  UiSystem::Of(world).Draw();
  const auto& v = UiSystem::Of(world).Vertices();
  ASSERT_EQ(v.size(), 6u);
  // Screen pixels at scale 0.5: the bar starts at canvas x 340 and shows 100 of its 400 units.
  EXPECT_FLOAT_EQ(v[0].position.x, 170.0f);
  EXPECT_FLOAT_EQ(v[1].position.x, 220.0f);
  // Amounts above 1 are clamped. At the other end, 0 produces no vertices at all rather than a
  // quad without width.
  image.SetFillAmount(7.0f);
  EXPECT_FLOAT_EQ(image.FillAmount(), 1.0f);
  image.SetFillAmount(0.0f);
  UiSystem::Of(world).Draw();
  EXPECT_TRUE(UiSystem::Of(world).Vertices().empty());
}

TEST_F(CanvasGroupTest, CanvasesDrawInSortingOrderAndParentsBeforeChildren) {
  auto& parentImage = AddRect("Parent", {0, 0}, {100, 100}).AddComponent<Image>();
  parentImage.SetColor({0.11f, 0, 0, 1});
  auto& childImage =
      AddRect("Child", {0, 0}, {50, 50}, &parentImage.GetNode()).AddComponent<Image>();
  childImage.SetColor({0.22f, 0, 0, 1});
  Node& overlay = world.CreateNode("Overlay");
  // This canvas is created last but has the lowest order, so its image must come first. That shows
  // sorting wins over creation order.
  overlay.AddComponent<Canvas>().sortingOrder = -1;
  auto& under = world.CreateNode("Under", &overlay).AddComponent<Image>();
  under.SetColor({0.33f, 0, 0, 1});

  UiSystem::Of(world).Draw();
  std::vector<float> order;
  const auto& v = UiSystem::Of(world).Vertices();
  // One red value per quad. The three images differ only in red, so the list gives the draw order
  // directly.
  for (size_t i = 0; i < v.size(); i += 6) order.push_back(v[i].color.r);
  EXPECT_EQ(order, (std::vector<float>{0.33f, 0.11f, 0.22f}));
}

// The inner canvas is both a child of the outer one and a canvas in its own right. If the outer
// walk entered it as well, the leaf would appear twice and give 12 vertices.
TEST_F(CanvasGroupTest, ACanvasInsideAnotherIsDrawnOnceInItsOwnTurn) {
  Node& inner = AddRect("InnerCanvas", {0, 0}, {400, 400});
  inner.AddComponent<Canvas>();
  Node& leaf = AddRect("Leaf", {0, 0}, {100, 100}, &inner);
  leaf.AddComponent<Image>();
  UiSystem::Of(world).Draw();
  EXPECT_EQ(UiSystem::Of(world).Vertices().size(), 6u);  // one quad, not two
}

}  // namespace
}  // namespace engine::test
