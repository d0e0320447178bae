// Rect layout and canvas scaling.

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace engine::test {
namespace {

struct ScaleCase {
  const char* name;
  Vec2 screen;
  float match;
  float scale;
};

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaleTest, ScalesTheReferenceToTheScreen) {
  const ScaleCase& c = GetParam();
  EXPECT_NEAR(CanvasScaleFactor(c.screen, {1080, 1920}, c.match), c.scale, 1e-4f);
}

// Match 0 takes the width ratio and 1 the height ratio. In between they blend as a geometric mean:
// 1920x1080 has the ratios 1.778 and 0.5625, whose product is 1, so a match of 0.5 gives 1.0,
// where a plain average would give about 1.17. An empty screen has no usable ratio and falls back
// to 1.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScaleTest,
    ::testing::Values(ScaleCase{"Reference", {1080, 1920}, 0.5f, 1.0f},
                      ScaleCase{"Half", {540, 960}, 0.5f, 0.5f},
                      ScaleCase{"HighDpi", {2160, 3840}, 0.5f, 2.0f},
                      ScaleCase{"WiderFitWidth", {1440, 1920}, 0.0f, 1440.0f / 1080.0f},
                      ScaleCase{"WiderFitHeight", {1440, 1920}, 1.0f, 1.0f},
                      ScaleCase{"LandscapeBlend", {1920, 1080}, 0.5f, 1.0f},
                      ScaleCase{"EmptyScreen", {0, 0}, 0.5f, 1.0f}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct RectCase {
  const char* name;
  // Anchors and pivot are fractions, of the parent and of the rectangle itself. Position and size
  // are in units, and the size is added to the span between the anchors, so it may be negative.
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Rect expected;  // in a parent spanning (0, 0)-(1000, 500)
};

class RectLayoutTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayoutTest, PlacesTheRectInItsParent) {
  const RectCase& c = GetParam();
  // Needs no node or canvas, because RectIn is given the parent's rectangle.
  RectTransform rect;
  rect.SetAnchors(c.anchorMin, c.anchorMax);
  rect.SetPivot(c.pivot);
  rect.SetAnchoredPosition(c.position);
  rect.SetSizeDelta(c.size);
  Rect got = rect.RectIn({{0, 0}, {1000, 500}});
  EXPECT_NEAR(got.min.x, c.expected.min.x, 1e-3f);
  EXPECT_NEAR(got.min.y, c.expected.min.y, 1e-3f);
  EXPECT_NEAR(got.max.x, c.expected.max.x, 1e-3f);
  EXPECT_NEAR(got.max.y, c.expected.max.y, 1e-3f);
}

// TopStrip traced: the anchors span 1000 x 0, and the size delta makes that 960 x 90. The pivot
// point is the middle of the top edge, (500, 500), moved by (0, -20) to (500, 480). With pivot
// (.5, 1) the rectangle reaches 480 to each side and 90 down, giving (20, 390)-(980, 480). y grows
// upwards.
INSTANTIATE_TEST_SUITE_P(
    Rects, RectLayoutTest,
    ::testing::Values(
        RectCase{"Centred",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {0, 0},
                 {100, 50},
                 {{450, 225}, {550, 275}}},
        RectCase{"CentredMoved",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {30, -20},
                 {100, 50},
                 {{480, 205}, {580, 255}}},
        RectCase{"TopLeftCornerPivot",
                 {0, 1},
                 {0, 1},
                 {0, 1},
                 {10, -10},
                 {200, 100},
                 {{10, 390}, {210, 490}}},
        RectCase{"BottomRightPivot",
                 {1, 0},
                 {1, 0},
                 {1, 0},
                 {0, 0},
                 {200, 100},
                 {{800, 0}, {1000, 100}}},
        RectCase{"Stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {{0, 0}, {1000, 500}}},
        RectCase{"StretchedWithMargins",
                 {0, 0},
                 {1, 1},
                 {.5f, .5f},
                 {0, 0},
                 {-40, -20},
                 {{20, 10}, {980, 490}}},
        RectCase{
            "TopStrip", {0, 1}, {1, 1}, {.5f, 1}, {0, -20}, {-40, 90}, {{20, 390}, {980, 480}}},
        RectCase{
            "HalfWidthColumn", {.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {{500, 0}, {1000, 500}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

using CanvasLayoutTest = UiTest;

// The test screen is 540 x 960 pixels, half the reference in both directions. Pixels are divided
// by the scale to get canvas units: 270 / 0.5 = 540.
TEST_F(CanvasLayoutTest, CanvasSpansTheScreenInReferenceUnits) {
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  EXPECT_EQ(canvas->Size(), Vec2(1080, 1920));
  EXPECT_EQ(canvas->ScreenToCanvas({270, 480}), Vec2(540, 960));
}

TEST_F(CanvasLayoutTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
  Node& box = AddRect("Box", {100, 0}, {200, 100});
  Node& child = AddRect("Child", {0, 0}, {50, 50}, &box);
  box.SetLocalScale({0.5f, 0.5f, 1.0f});
  // Box pivot sits at (640, 960); scaled, it spans 100 x 50 around it.
  Rect boxRect = box.GetComponent<RectTransform>()->CanvasRect();
  EXPECT_EQ(boxRect.min, Vec2(590, 935));
  EXPECT_EQ(boxRect.max, Vec2(690, 985));
  // The child is centred on its parent, so its centre stays at (640, 960). Its 50 units shrink to
  // 25 through the parent's scale alone, 12.5 to each side.
  Rect childRect = child.GetComponent<RectTransform>()->CanvasRect();
  EXPECT_EQ(childRect.min, Vec2(627.5f, 947.5f));
  EXPECT_EQ(childRect.max, Vec2(652.5f, 972.5f));
}

// With a scale of zero the rectangle must collapse to a point at the pivot, here the canvas
// centre, and not drift to the origin.
TEST_F(CanvasLayoutTest, ZeroScalePopsTheRectToItsPivot) {
  Node& box = AddRect("Box", {0, 0}, {200, 100});
  box.SetLocalScale(Vec3(0.0f));
  Rect rect = box.GetComponent<RectTransform>()->CanvasRect();
  EXPECT_EQ(rect.min, rect.max);
  EXPECT_EQ(rect.min, Vec2(540, 960));
}

TEST_F(CanvasLayoutTest, ScreenPositionRoundTripsThroughScaledParents) {
  Node& parent = AddRect("Parent", {-200, 300}, {400, 400});
  parent.SetLocalScale({2.0f, 2.0f, 1.0f});
  Node& box = AddRect("Box", {10, 10}, {20, 20}, &parent);
  auto* rect = box.GetComponent<RectTransform>();
  // Setting the position has to undo both scales. Pixel (100, 700) is canvas point (200, 1400),
  // and the parent's centre is at (340, 1260). The difference of (-140, 140) is halved by the
  // parent's scale of 2, so the box ends up at (-70, 70) in its parent.
  rect->SetScreenPosition({100, 700});
  EXPECT_NEAR(rect->ScreenPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(rect->ScreenPosition().y, 700.0f, 1e-3f);
}

TEST_F(CanvasLayoutTest, WorldPointProjectsOntoTheCanvasWhereTheCameraSeesIt) {
  Node& cameraNode = world.CreateNode("Camera");
  cameraNode.SetLocalPosition({0, 0, -10});
  Camera& camera = cameraNode.AddComponent<Camera>();
  // The camera stands 10 units in front of the origin and looks straight at it, so the point lands
  // in the middle of the canvas. z carries the distance from the camera.
  Vec3 centre = WorldToCanvasPoint(camera, *canvas, {0, 0, 0});
  EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);

  Node& marker = AddRect("Marker", {0, 0}, {10, 10});
  Vec3 point(1.5f, 2.0f, 3.0f);
  PlaceOverWorldPoint(*marker.GetComponent<RectTransform>(), camera, point);
  // Keeps x and y and drops the depth. The marker goes through canvas units and back to pixels,
  // and must end where the camera puts the point directly.
  Vec2 expected(camera.WorldToScreenPoint(point));
  Vec2 got = marker.GetComponent<RectTransform>()->ScreenPosition();
  EXPECT_NEAR(got.x, expected.x, 1e-3f);
  EXPECT_NEAR(got.y, expected.y, 1e-3f);
}

TEST_F(CanvasLayoutTest, RectFieldsSurviveACopy) {
  Node& box = AddRect("Box", {12, 34}, {56, 78});
  // Changed from what AddRect set up, so the copy is also tested with stretched anchors.
  box.GetComponent<RectTransform>()->SetAnchors({0, 0.25f}, {1, 0.75f});
  // The copy goes under the same parent. The final comparison needs that, since equal fields give
  // equal canvas rectangles only inside the same parent rectangle.
  Node* copy = Instantiate(box, box.Parent());
  ASSERT_NE(copy, nullptr);
  auto* rect = copy->GetComponent<RectTransform>();
  EXPECT_EQ(rect->AnchoredPosition(), Vec2(12, 34));
  EXPECT_EQ(rect->SizeDelta(), Vec2(56, 78));
  EXPECT_EQ(rect->AnchorMin(), Vec2(0, 0.25f));
  EXPECT_EQ(rect->CanvasRect(), box.GetComponent<RectTransform>()->CanvasRect());
}

}  // namespace
}  // namespace engine::test
