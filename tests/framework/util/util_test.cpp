// The framework's small free operations.

#include "framework/util/util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/enum_names.h"
#include "engine/scene/resources.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Plinth {

// Exercises the small helpers for lists, nodes, colours, numbers, enums, type lookup, settings,
// tweens, debug drawing and canvas positions. The types declared first, together with their
// registrations, are the material for the node, enum, type and settings tests. Tests of random
// helpers seed the shared generator and replay the same draws to get the expected result. Tests
// that change other shared state, such as the debug drawer or the resource cache, put it back or
// clear it at the end.
class Marker final : public engine::Component {};
// Three named members, so the element count must be 3; ENGINE_ENUM supplies the names for the text
// conversion.
enum class Weekday { Monday, Tuesday, Wednesday };
ENGINE_ENUM(Weekday, Monday, Tuesday, Wednesday)

// A settings object for the settings-asset loader.
struct ToolSettings {
  // These defaults differ from the values in the fixture asset (0.25 and "loaded"), so a test can
  // tell fresh settings from loaded ones.
  float volume = 1.0f;
  std::string title = "fresh";
  void Reflect(engine::Fields& f) {
    f("volume", volume);
    f("title", title);
  }
};

namespace tools {
// Not a component and inside a nested namespace: it shows that type lookup covers plain types and
// goes by the last part of the name.
struct PlainRecord {};
}  // namespace tools

}  // namespace Plinth

ENGINE_REGISTER_COMPONENT(Plinth::Marker)
PLINTH_REGISTER_TYPE(Plinth::tools::PlainRecord)

namespace Plinth {
namespace {

// ---------------------------------------------------------------- lists

TEST(ListExtensionsTest, TakingElementsOutRemovesThem) {
  std::vector<int> list = {1, 2, 3, 4};
  // Index 1 takes the 2 and leaves 1, 3, 4; taking the last then removes the 4.
  EXPECT_EQ(ListExtensions::GetAndRemove(list, 1).value(), 2);
  EXPECT_EQ(ListExtensions::GetLastAndRemove(list).value(), 4);
  EXPECT_EQ(list, (std::vector<int>{1, 3}));
  // The list has two elements left, so index 2 is just past the end. Both refused calls must leave
  // it unchanged.
  EXPECT_FALSE(ListExtensions::GetAndRemove(list, 2).ok());
  EXPECT_FALSE(ListExtensions::GetAndRemove(list, -1).ok());
  EXPECT_EQ(list, (std::vector<int>{1, 3}));
}

// Random and last element report the same text for an empty list, and that text is part of what is
// checked.
TEST(ListExtensionsTest, AnEmptyListSaysSoAndStaysEmpty) {
  std::vector<std::string> list;
  auto random = ListExtensions::GetRandomAndRemove(list);
  auto last = ListExtensions::GetLastAndRemove(list);
  ASSERT_FALSE(random.ok());
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(random.error(), "List is empty");
  EXPECT_EQ(last.error(), "List is empty");
  EXPECT_TRUE(list.empty());
}

// Seeding again with the same number replays the draw. Range excludes its upper end, so index 0 to
// 4 maps to 10 to 50: a draw of 3 means 40 was picked.
TEST(ListExtensionsTest, ARandomPickDrawsOnceOverTheWholeList) {
  engine::Random::Seed(11);
  std::vector<int> list = {10, 20, 30, 40, 50};
  int picked = ListExtensions::GetRandomAndRemove(list).value();
  engine::Random::Seed(11);
  EXPECT_EQ(picked, 10 * (engine::Random::Range(0, 5) + 1));
  EXPECT_EQ(list.size(), 4u);
}

// The random numbers left after a shuffle tell how many were drawn, and over which ranges.
TEST(ListExtensionsTest, AShuffleDrawsOnceOverEachShrinkingRemainder) {
  // Covers the empty list, where the model below draws nothing, and a single element, where it
  // still calls Range(0, 1) once.
  for (int n : {0, 1, 2, 7}) {
    SCOPED_TRACE(n);
    std::vector<int> list;
    for (int i = 0; i < n; ++i) list.push_back(i);
    engine::Random::Seed(3);
    ListExtensions::Shuffle(list);
    // Taken right after the shuffle, this value depends on how far the generator has moved on.
    const uint32_t after = engine::Random::NextBits();

    engine::Random::Seed(3);
    std::vector<int> pool;
    for (int i = 0; i < n; ++i) pool.push_back(i);
    std::vector<int> expected;
    // A simple model of the shuffle: draw an index among the elements left, move that element to
    // the result, repeat. With n = 7 the ranges shrink from Range(0, 7) to Range(0, 1).
    for (int left = n; left > 0; --left) {
      int index = engine::Random::Range(0, left);
      expected.push_back(pool[static_cast<size_t>(index)]);
      pool.erase(pool.begin() + index);
    }
    // The model has to leave the generator at the same point as the shuffle; one draw more or less
    // would change the next number.
    EXPECT_EQ(engine::Random::NextBits(), after);
    EXPECT_EQ(list, expected);
  }
}

// The value 3 appears twice, so an element lost or copied by the shuffle shows up once the list is
// sorted.
TEST(ListExtensionsTest, AShuffleKeepsEveryElement) {
  engine::Random::Seed(5);
  std::vector<int> list = {5, 1, 4, 2, 3, 3};
  ListExtensions::Shuffle(list);
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 3, 4, 5}));
}

// ---------------------------------------------------------------- nodes

TEST(TransformExtensionsTest, FindsComponentsBelowANodeChildrenFirst) {
  // The tree is A with children B and D, C below B, and E below Bare below D. Bare gets no Marker,
  // so the search must pass through a node without a match to reach E.
  engine::World world;
  engine::Node& a = world.CreateNode("A");
  engine::Node& b = world.CreateNode("B", &a);
  engine::Node& c = world.CreateNode("C", &b);
  engine::Node& d = world.CreateNode("D", &a);
  engine::Node& bare = world.CreateNode("Bare", &d);
  world.CreateNode("E", &bare).AddComponent<Marker>();
  for (engine::Node* node : {&a, &b, &c, &d}) node->AddComponent<Marker>();
  d.SetActive(false);  // inactive nodes count too

  auto names = [](const std::vector<Marker*>& found) {
    std::vector<std::string> out;
    for (Marker* m : found) out.push_back(m->GetNode().Name());
    return out;
  };
  // Below the start node children come before their parent: C before B, E before D. The start node
  // is the exception; when it is included it comes first, not last.
  EXPECT_EQ(names(TransformExtensions::GetComponentsInChildrenRecursively<Marker>(a, true)),
            (std::vector<std::string>{"A", "C", "B", "E", "D"}));
  EXPECT_EQ(names(TransformExtensions::GetComponentsInChildrenRecursively<Marker>(a)),
            (std::vector<std::string>{"C", "B", "E", "D"}));
  // A node without a parent is its own root, and GetChildren stops at the direct children, so C is
  // not in the list.
  EXPECT_EQ(&TransformExtensions::GetRoot(c), &a);
  EXPECT_EQ(&TransformExtensions::GetRoot(a), &a);
  EXPECT_EQ(TransformExtensions::GetChildren(a), (std::vector<engine::Node*>{&b, &d}));
}

// The parent is shifted and scaled by 2, so local and world coordinates differ. A helper that
// changed the local position would miss the expected values.
TEST(TransformExtensionsTest, SettersAndMovesChangeOneWorldCoordinate) {
  engine::World world;
  engine::Node& parent = world.CreateNode("Parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalScale(engine::Vec3(2.0f));
  engine::Node& node = world.CreateNode("Node", &parent);
  // From (1, 2, 3): x is set to 5, y moves up to 3 and z down to 2.
  node.SetPosition({1, 2, 3});
  TransformExtensions::SetX(node, 5);
  TransformExtensions::MoveY(node, 1);
  TransformExtensions::MoveZ(node, -1);
  // Compares with a tolerance, since world positions go through the parent's transform and back.
  auto near = [](engine::Vec3 a, engine::Vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), engine::Vec3(1e-4f)));
  };
  EXPECT_TRUE(near(node.Position(), {5, 3, 2}));
  TransformExtensions::SetXY(node, {7, 8});
  EXPECT_TRUE(near(node.Position(), {7, 8, 2}));
  // From (7, 8, 2): the move gives (8, 7, 2), then z becomes 0, x becomes 8.5 and y is set to 4.
  TransformExtensions::MoveXY(node, {1, -1});
  TransformExtensions::SetZ(node, 0);
  TransformExtensions::MoveX(node, 0.5f);
  TransformExtensions::SetY(node, 4);
  EXPECT_TRUE(near(node.Position(), {8.5f, 4, 0}));
}

// ---------------------------------------------------------------- colours

TEST(ColorExtensionsTest, ToHexWritesRedGreenBlue) {
  EXPECT_EQ(ColorExtensions::ToHex(engine::Color{1, 0, 0, 1}), "FF0000");
  EXPECT_EQ(ColorExtensions::ToHex(engine::Color{0, 0.5f, 1, 1}),
            "0080FF");  // 127.5 rounds to even
  // Channels outside 0 to 1 are clamped before scaling: 2 gives FF and -1 gives 00, while 0.2
  // times 255 is 51, or 33 in hex. The alpha of 0 leaves no trace in the text.
  EXPECT_EQ(ColorExtensions::ToHex(engine::Color{2, -1, 0.2f, 0}), "FF0033");
  EXPECT_EQ(ColorExtensions::ToHex(Color32{10, 171, 255, 0}), "0AABFF");
}

// The '#' signs and the 0x prefix are dropped first, then the digits are read in pairs. Alpha is
// read when exactly eight characters remain; otherwise it is 255. That is why seven or ten
// characters give an opaque colour from the first six.
TEST(ColorExtensionsTest, ToColorReadsTheCommonForms) {
  struct Case {
    const char* text;
    Color32 expected;
  };
  const Case cases[] = {
      {"#12AB9f", {0x12, 0xAB, 0x9F, 255}},
      {"0x12AB9f", {0x12, 0xAB, 0x9F, 255}},
      {"12AB9f", {0x12, 0xAB, 0x9F, 255}},
      {"12AB9f80", {0x12, 0xAB, 0x9F, 0x80}},
      {"#12AB9f80", {0x12, 0xAB, 0x9F, 0x80}},
      {"12AB9f8", {0x12, 0xAB, 0x9F, 255}},  // a seventh character is ignored
      {"12AB9f80FF",
       {0x12, 0xAB, 0x9F, 255}},             // so is anything past the sixth, unless exactly eight
      {"12A#B9f", {0x12, 0xAB, 0x9F, 255}},  // a '#' anywhere goes
      {"1 AB9f", {0x01, 0xAB, 0x9F, 255}},   // a blank before or after a pair's digit
  };
  for (const Case& c : cases) {
    auto color = ColorExtensions::ToColor(c.text);
    ASSERT_TRUE(color.ok()) << c.text << ": " << color.error();
    EXPECT_EQ(color.value(), c.expected) << c.text;
  }
  // Covers too few digits, a letter outside hex and a pair made of blanks. "12AB9fZZ" fails
  // because at eight characters the last pair is read as alpha, and "0X12AB9f" because the capital
  // X is not taken as a prefix.
  for (const char* wrong : {"", "#12AB9", "0x", "12AG9f", "  AB9f", "12AB9fZZ", "0X12AB9f"}) {
    EXPECT_FALSE(ColorExtensions::ToColor(wrong).ok()) << wrong;
  }
}

// GetWithAlpha returns a changed copy and leaves its argument alone; SetAlpha writes to the colour
// it is given.
TEST(ColorExtensionsTest, AlphaChangesInPlaceOrOnACopy) {
  engine::Color color{0.1f, 0.2f, 0.3f, 1.0f};
  engine::Color copy = ColorExtensions::GetWithAlpha(color, 0.5f);
  EXPECT_FLOAT_EQ(color.a, 1.0f);
  EXPECT_FLOAT_EQ(copy.a, 0.5f);
  EXPECT_FLOAT_EQ(copy.r, 0.1f);
  ColorExtensions::SetAlpha(color, 0.25f);
  EXPECT_FLOAT_EQ(color.a, 0.25f);
}

// ---------------------------------------------------------------- numbers, flags, enums

TEST(MathExtensionsTest, FracIsAlwaysBelowOne) {
  // The fraction is measured up from the next lower whole number, so -0.25 lies 0.75 above -1.
  EXPECT_FLOAT_EQ(MathExtensions::Frac(-0.25f), 0.75f);
  EXPECT_EQ(MathExtensions::Frac(2.0f), 0.0f);
  EXPECT_FLOAT_EQ(MathExtensions::Frac(3.5f), 0.5f);
  EXPECT_EQ(MathExtensions::Frac(-3.0f), 0.0f);
  // The largest float below 1 is about 6e-8 away from it, so 1 - 1e-9 cannot be stored and the
  // result has to be held below 1.
  const float tiny = MathExtensions::Frac(-1e-9f);  // would round to exactly 1
  EXPECT_LT(tiny, 1.0f);
  EXPECT_GT(tiny, 0.99f);
}

TEST(MathExtensionsTest, ClampTakesTheBordersInEitherOrder) {
  const engine::Vec3 value{5, -5, 0};
  EXPECT_EQ(MathExtensions::Clamp(value, {1, 1, 1}, {-1, -1, -1}), engine::Vec3(1, -1, 0));
  EXPECT_EQ(MathExtensions::Clamp(value, {-1, -1, -1}, {1, 1, 1}), engine::Vec3(1, -1, 0));
  // The borders are ordered separately for each component. For z they arrive as 3 and 2, so the
  // value 0 is raised to the smaller one, 2.
  EXPECT_EQ(MathExtensions::Clamp(value, {-1, 1, 3}, {1, -1, 2}), engine::Vec3(1, -1, 2));
}

// The test is whether value & flag equals flag. 6 & 3 is 2, not 3, so one missing bit is enough to
// fail, and a flag of 0 is contained in each value, even in 0.
TEST(FlagExtensionsTest, EveryCheckedBitMustBeSet) {
  EXPECT_TRUE(FlagExtensions::HasFlag<uint8_t>(6, 2));
  EXPECT_FALSE(FlagExtensions::HasFlag<uint8_t>(6, 3));
  EXPECT_TRUE(FlagExtensions::HasFlag<uint8_t>(6, 0));
  EXPECT_TRUE(FlagExtensions::HasFlag<uint8_t>(0, 0));
  // The remaining lines use the top bit of several widths, where sign extension or a cut to fewer
  // bits would give a wrong answer. In the last one bit 2 is set and bit 63 is missing, so the
  // result must be false.
  EXPECT_TRUE(FlagExtensions::HasFlag<uint16_t>(0x8001, 0x8000));
  EXPECT_FALSE(FlagExtensions::HasFlag<uint16_t>(0x0001, 0x8000));
  EXPECT_TRUE(FlagExtensions::HasFlag<int32_t>(-1, INT32_MIN));
  EXPECT_TRUE(FlagExtensions::HasFlag<uint64_t>(uint64_t{1} << 63 | 4, uint64_t{1} << 63));
  EXPECT_FALSE(FlagExtensions::HasFlag<uint64_t>(4, uint64_t{1} << 63 | 4));
}

// The count can be asked for by type or through a value, whose own position does not matter. Text
// that matches no member exactly gives nullopt, and ToBool treats a negative number as true.
TEST(EnumExtensionsTest, CountsNamedMembersAndConvertsByExactName) {
  EXPECT_EQ(EnumExtensions::GetEnumElementsCount<Weekday>(), 3u);
  EXPECT_EQ(EnumExtensions::GetEnumElementsCount(Weekday::Tuesday), 3u);
  EXPECT_EQ(ConvertExtensions::StringToEnum<Weekday>("Wednesday"), Weekday::Wednesday);
  EXPECT_EQ(ConvertExtensions::StringToEnum<Weekday>("wednesday"), std::nullopt);
  EXPECT_EQ(ConvertExtensions::ToInt(true), 1);
  EXPECT_EQ(ConvertExtensions::ToInt(false), 0);
  EXPECT_TRUE(ConvertExtensions::ToBool(-3));
  EXPECT_FALSE(ConvertExtensions::ToBool(0));
}

// ---------------------------------------------------------------- types and settings assets

TEST(TypeUtilityTest, FindsTypesBySimpleNameOnly) {
  EXPECT_EQ(TypeUtility::GetTypeByName("Marker"), std::type_index(typeid(Marker)));
  EXPECT_EQ(TypeUtility::GetTypeByName("PlainRecord"), std::type_index(typeid(tools::PlainRecord)));
  // A qualified name, another case and empty text find nothing, even though Marker itself is
  // registered.
  EXPECT_EQ(TypeUtility::GetTypeByName("Plinth::Marker"), std::nullopt);
  EXPECT_EQ(TypeUtility::GetTypeByName("marker"), std::nullopt);
  EXPECT_EQ(TypeUtility::GetTypeByName(""), std::nullopt);
  EXPECT_EQ(TypeUtility::SimpleNameOf<tools::PlainRecord>(), "PlainRecord");
}

TEST(EditorExtensionsTest, LoadsTheAssetOrMakesFreshSettings) {
  engine::SetAssetDirectory(std::string(WASHER_TEST_DIR) + "/fixtures");
  // Resources are cached, so an entry left by an earlier test could hide what the directory set
  // above contains. The call at the end keeps this test's assets from later ones.
  engine::Resources::ClearCache();
  auto loaded = EditorExtensions::LoadOrCreateSettingsAsset<ToolSettings>("unused", "ToolSettings");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value()->title, "loaded");
  EXPECT_FLOAT_EQ(loaded.value()->volume, 0.25f);
  // A missing asset is not an error here: the result is ok and holds a newly made object with its
  // default values.
  auto fresh = EditorExtensions::LoadOrCreateSettingsAsset<ToolSettings>("unused", "Missing");
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh.value()->title, "fresh");
  engine::Resources::ClearCache();
}

// ---------------------------------------------------------------- tweens

class TweenExtensionsTest : public ::testing::Test {
 protected:
  // Tweens::DelayedCall takes no world, so this world's tween system has to be made the current
  // one before a test creates a tween.
  TweenExtensionsTest() { _world.GetSystem<engine::TweenSystem>().MakeCurrent(); }
  // A step of 0.1 seconds leaves a one-second call still running, while one of 0.05 seconds is
  // finished by it.
  void Step() { _world.Step(0.1f); }
  engine::World _world;
};

// A plain kill must not run the callback. The return value tells whether something was killed, so
// a second call and an empty Tween both give false.
TEST_F(TweenExtensionsTest, KillsOnlyAPlayingTween) {
  bool completed = false;
  engine::Tween tween = engine::Tweens::DelayedCall(1.0f, [&] { completed = true; });
  EXPECT_TRUE(TweenExtensions::KillIfPlaying(tween));
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(tween));  // already killed
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(engine::Tween()));
}

TEST_F(TweenExtensionsTest, CompletingRunsTheEndCallbacksFirst) {
  bool completed = false;
  engine::Tween tween = engine::Tweens::DelayedCall(1.0f, [&] { completed = true; });
  Step();
  // With true the tween is completed before it is killed, so the callback runs although just 0.1
  // of its 1 second has passed.
  EXPECT_TRUE(TweenExtensions::KillIfPlaying(tween, true));
  EXPECT_TRUE(completed);
  EXPECT_FALSE(tween.IsActive());
}

// Paused counts as not playing, so the tween is neither killed nor resumed.
TEST_F(TweenExtensionsTest, APausedTweenIsLeftPaused) {
  engine::Tween tween = engine::Tweens::DelayedCall(1.0f, [] {});
  tween.Pause();
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(tween));
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(tween.IsPlaying());
}

TEST_F(TweenExtensionsTest, AFinishedTweenIsNotPlaying) {
  // Auto-kill is turned off so that the finished tween stays active. This separates finished from
  // killed, and KillIfPlaying must still leave it alone.
  engine::Tween tween = engine::Tweens::DelayedCall(0.05f, [] {}).SetAutoKill(false);
  Step();
  Step();
  ASSERT_TRUE(tween.IsComplete());
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(tween));
  EXPECT_TRUE(tween.IsActive());
}

// ---------------------------------------------------------------- debug drawing

class RecordingDraw final : public IDebugDraw {
 public:
  [[nodiscard]] engine::Color GetColor() const override { return color; }
  void SetColor(const engine::Color& c) override { color = c; }
  [[nodiscard]] engine::Mat4 GetMatrix() const override { return matrix; }
  void SetMatrix(const engine::Mat4& m) override { matrix = m; }
  // Stores the centre after the current matrix is applied, but the radius as it was passed.
  void DrawSphere(const engine::Vec3& center, float radius) override {
    shapes.push_back({"sphere", color, matrix * engine::Vec4(center, 1), engine::Vec3(radius)});
  }
  // The size goes through the matrix with a fourth component of 0, which applies scale and
  // rotation but no translation; the centre uses 1 and is moved as well.
  void DrawCube(const engine::Vec3& center, const engine::Vec3& size) override {
    shapes.push_back({"cube", color, matrix * engine::Vec4(center, 1),
                      engine::Vec3(matrix * engine::Vec4(size, 0))});
  }
  // Keeps the colour and geometry as they were at the moment of drawing, because the helpers
  // restore the drawer's state afterwards.
  struct Shape {
    std::string kind;
    engine::Color color;
    engine::Vec4 center;
    engine::Vec3 size;
  };
  engine::Color color = engine::Color::White();
  engine::Mat4 matrix{1.0f};
  std::vector<Shape> shapes;
};

TEST(GizmosExtensionsTest, HeadlessDrawingDoesNothing) {
  // The test makes sense only with no drawer set, so it stops here if another test left one
  // behind.
  ASSERT_EQ(GizmosExtensions::GetDebugDraw(), nullptr);
  bool ran = false;
  // The action is skipped altogether when there is no drawer, so it must not hold work that is
  // needed elsewhere.
  GizmosExtensions::ActionInRequiredColor(engine::Color::Red(), [&] { ran = true; });
  GizmosExtensions::DrawSphere({0, 0, 0}, 1, engine::Color::Red());
  EXPECT_FALSE(ran);
}

// The drawer starts green with an identity matrix. After three shapes in red and blue, one sphere
// and two cubes under the node's transform, both must be back.
TEST(GizmosExtensionsTest, ShapesTakeTheColourAndTransformAndPutThemBack) {
  RecordingDraw draw;
  draw.color = engine::Color::Green();
  GizmosExtensions::SetDebugDraw(&draw);
  engine::World world;
  engine::Node& node = world.CreateNode("Box");
  node.SetPosition({1, 2, 3});
  node.SetLocalScale({2, 4, 6});

  GizmosExtensions::DrawSphere({1, 1, 1}, 0.5f, engine::Color::Red());
  // The offset 0.5 times the scale 2 adds 1 to the node's x of 1, so the centre is at x = 2. The
  // size (1, 1, 0.5) times (2, 4, 6) gives (2, 4, 3).
  GizmosExtensions::DrawCube(node, engine::Color::Blue(), {0.5f, 0, 0}, {1, 1, 0.5f});
  GizmosExtensions::DrawCube(node, {2, 1, 1}, engine::Color::Blue());
  // The drawer is a local object, so the global pointer has to be cleared before it goes away.
  // This comes ahead of the ASSERT below, which could leave the test early.
  GizmosExtensions::SetDebugDraw(nullptr);

  ASSERT_EQ(draw.shapes.size(), 3u);
  EXPECT_EQ(draw.shapes[0].color, engine::Color::Red());
  EXPECT_EQ(draw.shapes[1].color, engine::Color::Blue());
  EXPECT_EQ(draw.shapes[1].center, engine::Vec4(2, 2, 3, 1));  // half a box width to the right
  EXPECT_EQ(draw.shapes[1].size, engine::Vec3(2, 4, 3));
  EXPECT_EQ(draw.shapes[2].size, engine::Vec3(4, 4, 6));
  EXPECT_EQ(draw.color, engine::Color::Green());
  EXPECT_EQ(draw.matrix, engine::Mat4(1.0f));
}

}  // namespace

// Places a camera at the origin and compares the helper's result with that camera's own screen
// point. The camera is found by its MainCamera tag, and the viewport of 540 by 960 puts the middle
// of the screen at (270, 480). The third coordinate is the distance in front of the camera.
TEST(CanvasExtensionsTest, RectPositionIsTheMainCameraScreenPointOfTheWorldPosition) {
  engine::World world;
  engine::RenderSystem::Of(world).SetViewportSize(540, 960);
  engine::Node& eye = world.CreateNode("Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>();
  engine::Node& canvas = world.CreateNode("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::Node& panel = world.CreateNode("Panel", &canvas);
  panel.AddComponent<engine::RectTransform>();
  // The rectangle sits two levels below the canvas, yet the expected result is the plain screen
  // point, not a position relative to the panel.
  engine::Node& marker = world.CreateNode("Marker", &panel);
  auto& rect = marker.AddComponent<engine::RectTransform>();

  // Straight ahead of the camera: the middle of the screen, ten units away.
  engine::Vec3 ahead = CanvasExtensions::GetRectPositionFromWorldPosition({0, 0, 10}, rect);
  EXPECT_NEAR(ahead.x, 270.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 480.0f, 1e-3f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  // Up and to the right in the world is up and to the right on the screen.
  engine::Vec3 upRight = CanvasExtensions::GetRectPositionFromWorldPosition({1, 1, 10}, rect);
  EXPECT_GT(upRight.x, 270.0f);
  EXPECT_GT(upRight.y, 480.0f);
  EXPECT_EQ(upRight, eye.GetComponent<engine::Camera>()->WorldToScreenPoint({1, 1, 10}));
}

}  // namespace Plinth
