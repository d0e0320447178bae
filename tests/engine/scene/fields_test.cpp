// Reflection through JSON: every field kind reads, writes in its canonical
// form, and reads back to the same value.

#include "engine/scene/fields.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/template.h"
#include "scene_test_support.h"

namespace engine::test {
namespace {

// Pushes JSON snippets through ReadFieldsFromJson and WriteFieldsToJson with Probe as the object,
// and compares both the object and the text. A table row gives a field, its input, the expected
// output and a check; the parameterised test reads, checks, writes, then feeds the output back in
// and checks again. The fixture tests below the table cover what a row cannot express: the full
// key set, lists that already hold elements, failed reads that must leave the object alone, and
// references, which need a World and a root node.
struct FieldCase {
  const char* name;
  const char* field;
  const char* input;    // the field's value as written in a file
  const char* written;  // what WriteFieldsToJson gives back for it
  std::function<void(const Probe&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. It shows a row by name instead of as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.name;
}

class FieldKindTest : public SceneTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldKindTest, ReadsWritesAndReadsBackTheSameValue) {
  const FieldCase& c = GetParam();
  Probe read;
  // The doubled braces are literal ones, and the input is pasted in raw, so a row must hold valid
  // JSON with its own quotes: count and -7 give {"count": -7}.
  auto result = ReadFieldsFromJson(fmt::format("{{\"{}\": {}}}", c.field, c.input), read);
  ASSERT_TRUE(result.ok()) << result.error();
  // An ASSERT inside check leaves only the lambda; the lines below still run.
  c.check(read);

  Json written = Json::parse(WriteFieldsToJson(read));
  // Only the row's field is compared here. JsonNear absorbs float noise, such as angles recovered
  // from a quaternion.
  EXPECT_TRUE(JsonNear(written[c.field], Json::parse(c.written)));

  // The written form is a fixed point: reading it gives the same object again.
  Probe reread;
  // This time the text holds the whole Probe, so the null references, empty lists and other
  // defaults it wrote must be readable too.
  auto again = ReadFieldsFromJson(written.dump(), reread);
  ASSERT_TRUE(again.ok()) << again.error();
  c.check(reread);
  EXPECT_TRUE(JsonNear(Json::parse(WriteFieldsToJson(reread)), written));
}

constexpr float kByte = 1.0f / 255.0f;

// Colours are written as bytes, so a colour read from floats comes back only
// to within half a byte step; one read from bytes comes back exactly.
void ExpectColorNear(const Color& actual, const Color& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
const FieldCase kFieldCases[] = {
    {"Bool", "flag", "true", "true", [](const Probe& p) { EXPECT_TRUE(p.flag); }},
    {"Int", "count", "-7", "-7", [](const Probe& p) { EXPECT_EQ(p.count, -7); }},
    {"IntAtTheTopOfItsRange", "count", "2147483647", "2147483647",
     [](const Probe& p) { EXPECT_EQ(p.count, 2147483647); }},
    {"Float", "speed", "2.5", "2.5", [](const Probe& p) { EXPECT_FLOAT_EQ(p.speed, 2.5f); }},
    {"FloatFromAnInteger", "speed", "3", "3.0",
     [](const Probe& p) { EXPECT_FLOAT_EQ(p.speed, 3.0f); }},
    {"String", "label", R"("say \"hi\" / bye")", R"("say \"hi\" / bye")",
     [](const Probe& p) { EXPECT_EQ(p.label, "say \"hi\" / bye"); }},
    {"EnumByMemberName", "mood", R"("Sleepy")", R"("Sleepy")",
     [](const Probe& p) { EXPECT_EQ(p.mood, Mood::Sleepy); }},
    {"Vec2", "offset", "[1.5, -2]", "[1.5, -2.0]",
     [](const Probe& p) { EXPECT_EQ(p.offset, Vec2(1.5f, -2.0f)); }},
    {"Vec3", "target", "[1, 2.25, -3]", "[1.0, 2.25, -3.0]",
     [](const Probe& p) { EXPECT_EQ(p.target, Vec3(1.0f, 2.25f, -3.0f)); }},
    {"QuatAsEulerDegrees", "turn", "[0, 90, 0]", "[0.0, 90.0, 0.0]",
     [](const Probe& p) {
       // A quarter turn about y carries forward (0, 0, 1) to (1, 0, 0).
       EXPECT_TRUE(VecNear(Forward(p.turn), {1, 0, 0}));
     }},
    {"QuatWithAllThreeAngles", "turn", "[30, 45, 60]", "[30.0, 45.0, 60.0]",
     [](const Probe& p) {
       EXPECT_TRUE(VecNear(Forward(p.turn), Forward(QuatFromEuler({30, 45, 60}))));
       // Forward alone would miss a wrong roll about the forward axis; two axes together pin the
       // rotation down.
       EXPECT_TRUE(VecNear(Up(p.turn), Up(QuatFromEuler({30, 45, 60}))));
     }},
    // At x = 90 only y - z is defined; the writer folds it into y.
    {"QuatAtGimbalLockFoldsIntoY", "turn", "[90, 0, 30]", "[90.0, 330.0, 0.0]",
     [](const Probe& p) {
       // Here y - z = 0 - 30 = -30, written as 330. The second pass runs this check on [90, 330,
       // 0], which proves the folded angles give the same rotation.
       EXPECT_TRUE(VecNear(Forward(p.turn), Forward(QuatFromEuler({90, 0, 30}))));
       EXPECT_TRUE(VecNear(Up(p.turn), Up(QuatFromEuler({90, 0, 30}))));
     }},
    {"QuatNegativeAnglesWriteInZeroTo360", "turn", "[-30, 0, 0]", "[330.0, 0.0, 0.0]",
     [](const Probe& p) {
       EXPECT_TRUE(VecNear(Up(p.turn), Up(QuatFromEuler({-30, 0, 0}))));
     }},
    {"ColorRgba", "tint", R"("#FF000080")", R"("#FF000080")",
     [](const Probe& p) {
       // The byte 80 is 128, so alpha is 128/255, about 0.502, and not 0.5.
       ExpectColorNear(p.tint, {1, 0, 0, 128.0f / 255.0f});
     }},
    {"ColorRgbIsOpaque", "tint", R"("#00ff7f")", R"("#00FF7FFF")",
     [](const Probe& p) {
       ExpectColorNear(p.tint, {0, 1, 127.0f / 255.0f, 1});
     }},
    {"ColorFromFourFloats", "tint", "[0, 0.2, 1, 0.5]", R"("#0033FF80")",
     [](const Probe& p) {
       // Alpha 0.5 * 255 = 127.5 is written as 80, which is 128 and reads back half a step too
       // high. The factor 0.51 leaves a little room above that half step.
       ExpectColorNear(p.tint, {0, 0.2f, 1, 0.5f}, kByte * 0.51f);
     }},
    {"NullNodeRef", "anchor", "null", "null",
     [](const Probe& p) { EXPECT_TRUE(p.anchor.Expired()); }},
    {"NullComponentRef", "marker", "null", "null",
     [](const Probe& p) { EXPECT_TRUE(p.marker.Expired()); }},
    {"TemplateRefByName", "spawn", R"("crate")", R"("crate")",
     [](const Probe& p) {
       // Stops the check before Get() is dereferenced on an empty reference.
       ASSERT_TRUE(p.spawn);
       EXPECT_EQ(p.spawn.Name(), "crate");
       // The reference keeps the name used in the text, "crate", while the prototype node has its
       // own name, "Crate".
       EXPECT_EQ(p.spawn.Get()->Prototype().Name(), "Crate");
     }},
    {"TemplateRefNull", "spawn", "null", "null", [](const Probe& p) { EXPECT_FALSE(p.spawn); }},
    {"ListOfInts", "counts", "[3, 1, 2]", "[3, 1, 2]",
     [](const Probe& p) {
       EXPECT_EQ(p.counts, (std::vector<int>{3, 1, 2}));
     }},
    {"EmptyList", "counts", "[]", "[]", [](const Probe& p) { EXPECT_TRUE(p.counts.empty()); }},
    {"ListOfEnums", "moods", R"(["Angry", "Calm"])", R"(["Angry", "Calm"])",
     [](const Probe& p) {
       EXPECT_EQ(p.moods, (std::vector<Mood>{Mood::Angry, Mood::Calm}));
     }},
    {"ListOfNullRefs", "waypoints", "[null, null]", "[null, null]",
     [](const Probe& p) { EXPECT_EQ(p.waypoints.size(), 2u); }},
    {"ArrayOfColors", "palette", R"(["#FF0000", [0, 0, 1, 1]])", R"(["#FF0000FF", "#0000FFFF"])",
     [](const Probe& p) {
       // Exact comparison works because the bytes 0 and 255 map to exactly 0 and 1, whichever of
       // the two spellings was read.
       EXPECT_EQ(p.palette[0], Color::Red());
       EXPECT_EQ(p.palette[1], Color::Blue());
     }},
    {"ArrayOfVec3", "corners", "[[1, 0, 0], [0, 0, 2]]", "[[1.0, 0.0, 0.0], [0.0, 0.0, 2.0]]",
     [](const Probe& p) { EXPECT_EQ(p.corners[1], Vec3(0, 0, 2)); }},
    {"NestedStructKeepsUnlistedDefaults", "spring", R"({"coils": 8})",
     R"({"stiffness": 1.0, "coils": 8, "end": null})",
     [](const Probe& p) {
       EXPECT_EQ(p.spring.coils, 8);
       EXPECT_FLOAT_EQ(p.spring.stiffness, 1.0f);
     }},
    {"ListOfStructs", "springs", R"([{"stiffness": 4}, {"coils": 1}])",
     R"([{"stiffness": 4.0, "coils": 3, "end": null}, {"stiffness": 1.0, "coils": 1, "end": null}])",
     [](const Probe& p) {
       // Guards the indexing below. Each element starts from a default Spring, so the first keeps
       // coils 3 and the second keeps stiffness 1.
       ASSERT_EQ(p.springs.size(), 2u);
       EXPECT_FLOAT_EQ(p.springs[0].stiffness, 4.0f);
       EXPECT_EQ(p.springs[1].coils, 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, FieldKindTest, ::testing::ValuesIn(kFieldCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

using FieldsJsonTest = SceneTest;

TEST_F(FieldsJsonTest, WritesEveryReflectedFieldAndNothingElse) {
  Probe probe;
  Json written = Json::parse(WriteFieldsToJson(probe));
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // nlohmann sorts object keys, so compare as sets: every field, nothing else.
  std::vector<std::string> expected{"anchor",  "corners", "count",   "counts", "flag",
                                    "label",   "marker",  "markers", "mood",   "moods",
                                    "offset",  "palette", "spawn",   "speed",  "spring",
                                    "springs", "target",  "tint",    "turn",   "waypoints"};
  // The expected list must stay alphabetical, and must grow when Probe::Reflect gains a field.
  // Probe::atAwake is not passed to Reflect, so it must not show up.
  EXPECT_EQ(keys, expected);
}

TEST_F(FieldsJsonTest, AListShrinksToTheLengthInTheText) {
  Probe probe;
  probe.counts = {1, 2, 3, 4};
  // A reader that only overwrote the front of the list would leave {9, 2, 3, 4}.
  ASSERT_TRUE(ReadFieldsFromJson(R"({"counts": [9]})", probe).ok());
  EXPECT_EQ(probe.counts, std::vector<int>{9});
}

TEST_F(FieldsJsonTest, ACopyableObjectIsUntouchedWhenTheTextIsWrong) {
  Spring spring;
  spring.coils = 5;
  // The valid stiffness comes before the bad coils, so a reader that stored values as it went
  // would leave 9 behind.
  auto result = ReadFieldsFromJson(R"({"stiffness": 9, "coils": "many"})", spring, "spring.json");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), R"(spring.json: /coils: expected an integer, got "many")");
  EXPECT_FLOAT_EQ(spring.stiffness, 1.0f);
  EXPECT_EQ(spring.coils, 5);
}

TEST_F(FieldsJsonTest, AComponentIsUntouchedWhenTheTextIsWrong) {
  Probe probe;
  probe.count = 5;
  // As above, a good value precedes the bad one, this time in a Component: count must stay 5 and
  // not become 9.
  auto result = ReadFieldsFromJson(R"({"count": 9, "label": 3})", probe, "probe.json");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "probe.json: /label: expected a string, got 3");
  EXPECT_EQ(probe.count, 5);
}

TEST_F(FieldsJsonTest, PlainJsonCannotHoldNodeReferences) {
  Probe probe;
  // A null anchor is accepted by the same call, as the NullNodeRef row shows; only a path is
  // refused.
  auto result = ReadFieldsFromJson(R"({"anchor": "Body"})", probe, "probe.json");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "probe.json: /anchor: references to nodes are only allowed in templates and scenes");
}

TEST_F(FieldsJsonTest, WritesReferencesAsPathsFromTheRootAndNullOutsideIt) {
  World world;
  Node& root = world.CreateNode("Root");
  Node& body = world.CreateNode("Body", &root);
  Node& eye = world.CreateNode("Eye", &body);
  Node& elsewhere = world.CreateNode("Elsewhere");
  Marker& marker = body.AddComponent<Marker>();
  Probe& probe = root.AddComponent<Probe>();
  probe.anchor = &eye;
  probe.marker = &marker;
  // The root itself is written as ".", while a node in another tree and a null reference both
  // become null.
  probe.waypoints = {&root, &elsewhere, nullptr};
  probe.spring.end = &body;

  // This overload takes the object as void*, so the lambda must cast back to the very type whose
  // address is passed below.
  auto reflect = [](void* p, Fields& f) { static_cast<Probe*>(p)->Reflect(f); };
  Json written = Json::parse(WriteFieldsToJson(&probe, reflect, &root));
  EXPECT_EQ(written["anchor"], "Body/Eye");
  EXPECT_EQ(written["marker"], "Body");
  EXPECT_EQ(written["waypoints"], Json::parse(R"([".", null, null])"));
  EXPECT_EQ(written["spring"]["end"], "Body");

  // Without a root there is nothing to be relative to.
  EXPECT_EQ(Json::parse(WriteFieldsToJson(probe))["anchor"], nullptr);
}

}  // namespace
}  // namespace engine::test
