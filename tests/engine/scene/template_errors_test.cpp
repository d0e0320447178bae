// Load errors: every kind of bad content is refused with one message that
// names the file (under the asset folder) and the JSON path of the fault.

#include <gtest/gtest.h>

#include "engine/scene/template.h"
#include "scene_test_support.h"

namespace engine::test {
namespace {

// Loads bad content and compares the complete error text, then checks that the refusal left
// nothing behind. The table pairs fixture files with messages, and the parameterised test loads
// each one twice through Templates::Load. The tests after it build their text in code for
// Template::Parse and ReadFieldsFromJson, where the fault is extreme depth or a huge number. A
// message gives the file, the JSON pointer and the fault; when a nested template fails, the outer
// file's pointer and the template's name come before the inner message, so it reads from the
// outermost file inwards.
struct ErrorCase {
  const char* name;  // template name; each file is in tests/engine/scene/fixtures
  // Compared for equality, so rewording a message in the loader, or a change in the JSON library's
  // own parse error text, means editing the row here.
  const char* expected;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

// SceneTest empties the caches before each case, so the first load cannot be answered from an
// earlier test. It already derives from ::testing::Test, which is why the parameter comes in
// through WithParamInterface.
class LoadErrorTest : public SceneTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoadErrorTest, IsRefusedWithTheFileAndPathInTheMessage) {
  auto loaded = Templates::Load(GetParam().name);
  // Must stop here on success, because the next line asks for an error that a loaded template
  // would not have.
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), GetParam().expected);
  // Nothing of the file was kept: asking again gives the same answer, not a half-built template.
  auto again = Templates::Load(GetParam().name);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), GetParam().expected);
  // SetUp resets this counter to 0. Loading must not wake components, not even a Probe that was
  // read correctly before the fault was reached.
  EXPECT_EQ(Probe::awakeCalls, 0);
}

// Joins with the literal after it at compile time, so E "absent.json: ..." is one string. Rows
// whose fault is reported in another folder spell the path out. It is undefined right after the
// table to keep so short a name from leaking.
#define E "fixtures/levels/errors/"
// A name with a slash is looked up from the asset folder, a bare one in its templates folder:
// "levels/level_02" is fixtures/levels/level_02.json, "cycle_a" is
// fixtures/templates/cycle_a.json. Pointers count array elements from 0, and a slash inside a key
// is written ~1, so "Lid~1Marker" is the single key "Lid/Marker". The last part of the name
// becomes the test's name and must be unique in the table.
const ErrorCase kErrorCases[] = {
    // The file itself.
    {"levels/errors/absent", E "absent.json: no such template file"},
    {"levels/errors/malformed",
     E "malformed.json: malformed JSON: [json.exception.parse_error.101] parse error at line 2, "
       "column 1: syntax error while parsing array - unexpected end of input; expected ']'"},
    {"levels/errors/not_an_object", E "not_an_object.json: /: expected a node object, got [1,2]"},

    // Components.
    {"levels/errors/unknown_type",
     E "unknown_type.json: /children/0/components/1/type: unknown component type \"Sprocket\""},
    {"levels/errors/no_type",
     E "no_type.json: /components/0/type: expected the component's type name"},
    {"levels/errors/component_key",
     E "component_key.json: /components/0/feilds: unknown key \"feilds\""},
    {"levels/errors/enabled_not_bool",
     E "enabled_not_bool.json: /components/0/enabled: expected true or false"},
    {"levels/errors/components_not_array", E
     "components_not_array.json: /components: expected an array of components, got {\"Probe\":{}}"},

    // Fields.
    {"levels/errors/unknown_field",
     E "unknown_field.json: /components/0/fields/sped: unknown field \"sped\""},
    {"levels/errors/unknown_struct_field",
     E "unknown_struct_field.json: /components/0/fields/spring/coil: unknown field \"coil\""},
    {"levels/errors/fields_not_object",
     E "fields_not_object.json: /components/0/fields: expected an object of fields, got [1]"},

    // Numbers beyond what the field can hold: the JSON library cannot hold the first ones at all.
    {"levels/errors/number_overflow", E "number_overflow.json: /components/0/fields/speed: the "
                                        "number 1e999 is beyond the range of a double"},
    {"levels/errors/position_overflow", E "position_overflow.json: /children/0/position/1: the "
                                          "number 6E7280 is beyond the range of a double"},
    {"levels/errors/overflow_nested",
     E "overflow_nested.json: /children/0/template: template \"overflow_part\": "
       "fixtures/templates/overflow_part.json: /scale: the number 2E3550 is beyond the range of a "
       "double"},
    {"levels/errors/float_too_big",
     E "float_too_big.json: /components/0/fields/speed: 1e+300 does not fit a 32-bit float"},
    {"levels/errors/vec_too_big", E "vec_too_big.json: /components/0/fields/target: expected an "
                                    "array of 3 numbers, got [1,-1e+39,0]"},

    // Positions, scales and field numbers beyond what the physics libraries work with.
    {"levels/errors/position_out_of_range",
     E "position_out_of_range.json: /children/0/position/1: 200000 is out of range: a position "
       "is at most 100000 either side of 0"},
    {"levels/errors/scale_out_of_range",
     E "scale_out_of_range.json: /children/0/scale/0: 1e+20 is out of range: a scale is at most "
       "10000 either side of 0"},
    {"levels/errors/uniform_scale_out_of_range",
     E "uniform_scale_out_of_range.json: /scale: -20000 is out of range: a scale is at most 10000 "
       "either side of 0"},
    // In range as written, out of range where the tree puts them.
    {"levels/errors/scale_adds_up",
     E "scale_adds_up.json: /children/0/children/0: node \"Inner\" is scaled (1000, 100000, "
       "1000) in the file: out of range, a scale is at most 10000 either side of 0"},
    {"levels/errors/position_adds_up",
     E "position_adds_up.json: /children/0: node \"Far\" lies at (120000, 0, 0) in the file: out "
       "of range, a position is at most 100000 either side of 0"},
    {"levels/errors/instance_scale_adds_up",
     E "instance_scale_adds_up.json: /children/0: node \"Top\" is scaled (12000, 12000, 12000) "
       "in the file: out of range, a scale is at most 10000 either side of 0"},

    // Wrong value types.
    {"levels/level_02",
     "fixtures/levels/level_02.json: /children/3/components/0/fields/damage: expected an integer, "
     "got \"two\""},
    {"levels/errors/int_from_float",
     E "int_from_float.json: /components/0/fields/count: expected an integer, got 2.5"},
    {"levels/errors/int_too_big",
     E "int_too_big.json: /components/0/fields/count: 3000000000 does not fit a 32-bit integer"},
    {"levels/errors/bool_from_number",
     E "bool_from_number.json: /components/0/fields/flag: expected true or false, got 1"},
    {"levels/errors/float_from_string",
     E "float_from_string.json: /components/0/fields/speed: expected a number, got \"fast\""},
    {"levels/errors/string_from_number",
     E "string_from_number.json: /components/0/fields/label: expected a string, got 5"},
    {"levels/errors/enum_unknown", E "enum_unknown.json: /components/0/fields/mood: expected one "
                                     "of Calm, Angry, Sleepy, got \"Happy\""},
    {"levels/errors/enum_from_number", E "enum_from_number.json: /components/0/fields/mood: "
                                         "expected one of Calm, Angry, Sleepy, got 4"},
    {"levels/errors/vec2_long",
     E "vec2_long.json: /components/0/fields/offset: expected an array of 2 numbers, got [1,2,3]"},
    {"levels/errors/vec3_not_numbers", E "vec3_not_numbers.json: /components/0/fields/target: "
                                         "expected an array of 3 numbers, got [1,\"2\",3]"},
    {"levels/errors/quat_from_string",
     E "quat_from_string.json: /components/0/fields/turn: expected an array of 3 Euler angles in "
       "degrees, got \"90\""},
    {"levels/errors/color_bad_hex", E
     "color_bad_hex.json: /components/0/fields/tint: expected a colour \"#RRGGBBAA\" or 4 numbers, "
     "got \"#12345G\""},
    {"levels/errors/color_three_numbers",
     E "color_three_numbers.json: /components/0/fields/tint: expected a colour \"#RRGGBBAA\" or 4 "
       "numbers, got [1,0,0]"},
    {"levels/errors/array_wrong_length", E "array_wrong_length.json: /components/0/fields/palette: "
                                           "expected an array of 2 elements, got 1"},
    {"levels/errors/list_not_array",
     E "list_not_array.json: /components/0/fields/counts: expected an array, got 3"},
    {"levels/errors/list_element",
     E "list_element.json: /components/0/fields/counts/1: expected an integer, got \"2\""},
    {"levels/errors/struct_not_object",
     E "struct_not_object.json: /components/0/fields/spring: expected an object, got 3"},
    {"levels/errors/struct_in_list",
     E "struct_in_list.json: /components/0/fields/springs/1/coils: expected an integer, got \"x\""},
    {"levels/errors/ref_not_string",
     E "ref_not_string.json: /components/0/fields/anchor: expected a node path from the template "
       "root, or null, got 5"},
    {"levels/errors/template_ref_not_string",
     E "template_ref_not_string.json: /components/0/fields/spawn: expected a template name or "
       "null, got 3"},
    {"levels/errors/template_ref_missing",
     E "template_ref_missing.json: /components/0/fields/spawn: template \"nowhere\": "
       "fixtures/templates/nowhere.json: no such template file"},

    // References.
    {"levels/errors/ref_names_nothing", E
     "ref_names_nothing.json: /components/0/fields/anchor: reference \"Body/Nope\" names no node"},
    {"levels/errors/ref_in_list_names_nothing", E
     "ref_in_list_names_nothing.json: /components/0/fields/waypoints/1: reference \"Ghost\" names "
     "no node"},
    {"levels/errors/ref_in_struct_names_nothing",
     E "ref_in_struct_names_nothing.json: /components/0/fields/springs/0/end: reference \"Ghost\" "
       "names no node"},
    {"levels/errors/ref_without_component",
     E "ref_without_component.json: /components/0/fields/marker: node \"Body\" has no component of "
       "the referenced type"},

    // Node keys.
    {"levels/errors/unknown_node_key",
     E "unknown_node_key.json: /children/1/colour: unknown key \"colour\""},
    {"levels/errors/name_not_string", E "name_not_string.json: /name: expected a string, got 3"},
    {"levels/errors/layer_out_of_range",
     E "layer_out_of_range.json: /layer: expected a layer name or a layer from 0 to 31, got 40"},
    {"levels/errors/position_short",
     E "position_short.json: /position: expected an array of 3 numbers, got [1,2]"},
    {"levels/errors/scale_not_number",
     E "scale_not_number.json: /scale: expected a number or an array of 3 numbers, got \"big\""},
    {"levels/errors/children_not_array",
     E "children_not_array.json: /children: expected an array of nodes, got {}"},
    {"levels/errors/child_not_object",
     E "child_not_object.json: /children/0: expected a node object, got 3"},

    // Nested templates and their overrides.
    {"levels/errors/missing_nested",
     E "missing_nested.json: /children/1/template: template \"nowhere\": "
       "fixtures/templates/nowhere.json: no such template file"},
    {"levels/errors/broken_nested",
     E "broken_nested.json: /children/0/template: template \"broken_part\": "
       "fixtures/templates/broken_part.json: /children/0/components/0/fields/damage: expected an "
       "integer, got true"},
    {"levels/errors/template_name_not_string",
     E "template_name_not_string.json: /children/0/template: expected a template name"},
    {"levels/errors/instance_unknown_key",
     E "instance_unknown_key.json: /children/0/colour: unknown key \"colour\""},
    {"levels/errors/overrides_not_object",
     E "overrides_not_object.json: /children/0/components: expected an object of component "
       "overrides, got []"},
    {"levels/errors/override_unknown_node",
     E "override_unknown_node.json: /children/0/components/Nope~1Marker: the instance has no node "
       "\"Nope\""},
    {"levels/errors/override_missing_component", E
     "override_missing_component.json: /children/0/components/Tracker: node \".\" has no component "
     "\"Tracker\""},
    {"levels/errors/override_twice", E "override_twice.json: /children/0/components/Lid~1Marker: "
                                       "component \"Marker\" is overridden twice"},
    {"levels/errors/override_wrong_value",
     E "override_wrong_value.json: /children/0/components/Lid~1Marker/id: expected an integer, got "
       "\"seven\""},
    {"levels/errors/override_unknown_field",
     E "override_unknown_field.json: /children/0/components/Probe/cont: unknown field \"cont\""},
    // Paths in an instance's overrides start at the root of the file that holds the instance.
    {"levels/errors/override_ref_names_nothing",
     E "override_ref_names_nothing.json: /children/0/components/Probe/anchor: reference \"Lid\" "
       "names no node"},
    {"cycle_a",
     "fixtures/templates/cycle_a.json: /children/0/template: template \"cycle_b\": "
     "fixtures/templates/cycle_b.json: /children/0/template: template \"cycle_a\": "
     "fixtures/templates/cycle_a.json: cyclic template nesting: cycle_a -> cycle_b -> cycle_a"},
    {"levels/errors/cyclic",
     E "cyclic.json: /children/0/template: template \"cycle_a\": fixtures/templates/cycle_a.json: "
       "/children/0/template: template \"cycle_b\": fixtures/templates/cycle_b.json: "
       "/children/0/template: template \"cycle_a\": fixtures/templates/cycle_a.json: cyclic "
       "template nesting: levels/errors/cyclic -> cycle_a -> cycle_b -> cycle_a"},
    {"self_nest",
     "fixtures/templates/self_nest.json: /children/0/children/0/template: template \"self_nest\": "
     "fixtures/templates/self_nest.json: cyclic template nesting: self_nest -> self_nest"},
};
#undef E

// A template that failed to load (here inside another one) loads again with its own error,
// not as one still being loaded.
TEST_F(SceneTest, AFailedLoadLeavesNoTemplateMarkedAsLoading) {
  // This file nests overflow_part, so the failure happens while two templates are being loaded,
  // one inside the other.
  EXPECT_FALSE(Templates::Load("levels/errors/overflow_nested").ok());
  // If the first failure had left the part marked as loading, this call would report cyclic
  // nesting instead of the number.
  auto part = Templates::Load("overflow_part");
  ASSERT_FALSE(part.ok());
  // The same text as the inner half of the overflow_nested row, without the outer file's pointer
  // in front.
  EXPECT_EQ(part.error(),
            "fixtures/templates/overflow_part.json: /scale: the number 2E3550 is beyond the range "
            "of a double");
  // A good template must still load after the two failures. LoadTemplate returns null when it
  // cannot, which makes this false.
  EXPECT_TRUE(LoadTemplate("crate"));
}

// `levels` nodes each one child below the last: {"children": [{"children": [...]}]}.
std::string NestedChildren(size_t levels) {
  std::string text;
  // Opens all the nodes first and closes them in the second loop, so the innermost has an empty
  // children array. Two levels give {"name": "n", "children": [{"name": "n", "children": []}]}.
  // Zero levels give an empty string, which is not JSON.
  for (size_t i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
  for (size_t i = 0; i < levels; ++i) text += "]}";
  return text;
}

// Builds both the deep input and the long pointers expected for it; a count of 0 gives an empty
// string.
std::string Repeated(std::string_view part, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += part;
  return text;
}

TEST_F(SceneTest, NestingBeyondTheDepthLimitIsALoadErrorNamingWhereItStarts) {
  // A node and its children array are two levels: 128 nested nodes reach the limit of 256.
  auto deepest = Template::Parse(NestedChildren(128), "deep.json");
  // Exactly at the limit must still load, which fixes the boundary from below; the 129-node case
  // further down fixes it from above.
  ASSERT_TRUE(deepest.ok()) << deepest.error();
  size_t depth = 0;
  // Follows the first child down and counts the steps, not the nodes. The template held by deepest
  // owns the prototype, so it has to outlive this walk.
  for (const Node* node = &deepest.value()->Prototype(); node->ChildCount() > 0;
       node = node->Child(0)) {
    ++depth;
  }
  // 128 nodes in a chain have 127 steps between them, so no node was dropped on the way.
  EXPECT_EQ(depth, 127u);

  struct Case {
    // Strings and not literals, as the text and the pointers are put together at run time.
    std::string text;
    std::string expected;
  };
  // The pointer names the first value past the limit. Each node takes two levels, so 128 nodes
  // fill 256 and the 129th, at "/children/0" repeated 128 times, is level 257; 10,000 nodes stop
  // at the same place. In the last case the object is level 1 and the array at /name is level 2,
  // so 255 more steps of "/0" reach 257. A name that is an array is also the wrong type, but the
  // depth is what gets reported.
  const Case cases[] = {
      {NestedChildren(129),
       "deep.json: " + Repeated("/children/0", 128) + ": nested deeper than 256 levels"},
      // Far deeper than any stack: refused as soon as the limit is passed.
      {NestedChildren(10'000),
       "deep.json: " + Repeated("/children/0", 128) + ": nested deeper than 256 levels"},
      {R"({"name": )" + Repeated("[", 100'000) + Repeated("]", 100'000) + "}",
       "deep.json: /name" + Repeated("/0", 255) + ": nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    auto parsed = Template::Parse(c.text, "deep.json");
    // Ends the whole test at the first text that parses, since there is no error to compare then.
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.expected);
  }
}

// Data objects (the settings asset, materials, stored values) read through the same checks.
TEST_F(SceneTest, FieldReadsRefuseHugeNumbersAndDeepNestingWithThePointer) {
  // A plain struct with a Reflect method, not a Component, so the checks are seen to work without
  // a template or a node around the data.
  struct Settings {
    float speed = 1.0f;
    std::vector<float> steps;
    void Reflect(Fields& f) {
      f("speed", speed);
      f("steps", steps);
    }
  };
  struct Case {
    std::string text;
    std::string expected;
  };
  // A number too big for a double is quoted as it was written, such as -6E7280. 1e39 does fit a
  // double, so it gets as far as the float check, whose limit is about 3.4e38, and is printed as
  // 1e+39. In the last case the object and the steps array are levels 1 and 2, and 255 steps of
  // "/0" lead to level 257.
  const Case cases[] = {
      {R"({"speed": 1e999})",
       "asset.json: /speed: the number 1e999 is beyond the range of a double"},
      {R"({"steps": [1, 2, -6E7280]})",
       "asset.json: /steps/2: the number -6E7280 is beyond the range of a double"},
      {R"({"steps": [1, 1e39]})", "asset.json: /steps/1: 1e+39 does not fit a 32-bit float"},
      {R"({"steps": )" + Repeated("[", 300) + Repeated("]", 300) + "}",
       "asset.json: /steps" + Repeated("/0", 255) + ": nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so the check on speed below starts from the default and not from
    // what an earlier case left.
    Settings settings;
    auto read = ReadFieldsFromJson(c.text, settings, "asset.json");
    // The deepest text is over 600 characters long, so only its start is printed to tell which
    // case failed.
    ASSERT_FALSE(read.ok()) << c.text.substr(0, 40);
    EXPECT_EQ(read.error(), c.expected);
    // The default must survive both when speed itself is the bad field and when the fault is in
    // steps.
    EXPECT_EQ(settings.speed, 1.0f);
  }
}

// Turns a template name into one GoogleTest accepts, which means letters, digits and underscores
// only: "levels/errors/no_type" becomes "no_type".
std::string CaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
  std::string name = info.param.name;
  // Keeps what follows the last slash; a name without one, such as "cycle_a", is left whole.
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// GoogleTest rejects duplicate parameter names, and CaseName drops the folder, so two files with
// the same base name in different folders cannot both be in the table.
INSTANTIATE_TEST_SUITE_P(Content, LoadErrorTest, ::testing::ValuesIn(kErrorCases), CaseName);

}  // namespace
}  // namespace engine::test
