// Resources: data objects and templates found by name under Resources/.

#include "engine/scene/resources.h"

#include <gtest/gtest.h>

#include <functional>

#include "scene_test_support.h"

namespace engine::test {
namespace {

// A settings object as the framework keeps them: plain fields, no component.
struct MachineSettings {
  float spinSpeed = 1.0f;
  Mood mood = Mood::Calm;
  Color tint;
  TemplateRef drum;
  std::vector<int> limits;

  // Not an override, since the struct has no base class: Load is given the type as its template
  // argument and calls for nothing but a Reflect like this one.
  void Reflect(Fields& f) {
    f("spinSpeed", spinSpeed);
    f("mood", mood);
    f("tint", tint);
    f("drum", drum);
    f("limits", limits);
  }
};

using ResourcesTest = SceneTest;

TEST_F(ResourcesTest, LoadsADataObjectByNameAndSharesIt) {
  std::shared_ptr<MachineSettings> settings = Resources::Load<MachineSettings>("MachineSettings");
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->spinSpeed, 3.5f);
  EXPECT_EQ(settings->mood, Mood::Angry);
  EXPECT_EQ(settings->tint, (Color{1, 128.0f / 255.0f, 0, 1}));
  // The reference resolves to the very object that Templates::Load returns, so a data object
  // shares the cached template and holds no second parse of it.
  EXPECT_EQ(settings->drum.Get(), Templates::Load("crate").value().get());
  EXPECT_EQ(settings->limits, (std::vector<int>{1, 5, 9}));

  // The cache hands out the same object until it is cleared. The old settings are still held here,
  // so the object loaded after ClearCache cannot land on the same address and make the inequality
  // fail by chance.
  EXPECT_EQ(Resources::Load<MachineSettings>("MachineSettings"), settings);
  Resources::ClearCache();
  EXPECT_NE(Resources::Load<MachineSettings>("MachineSettings"), settings);
  EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(ResourcesTest, NamesMayHaveFolders) {
  auto nested = Resources::Load<MachineSettings>("Sub/Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_FLOAT_EQ(nested->spinSpeed, 1.0f);
  EXPECT_EQ(Resources::PathOf("Sub/Nested"), AssetDirectory() / "Resources/Sub/Nested.json");
  EXPECT_TRUE(Resources::Exists("Sub/Nested"));
  EXPECT_FALSE(Resources::Exists("Sub/Absent"));
}

// Absence is an ordinary answer and stays silent, while a file that exists but cannot be read logs
// an error, as the broken cases below show.
TEST_F(ResourcesTest, AMissingAssetIsNullWithoutALogLine) {
  EXPECT_EQ(Resources::Load<MachineSettings>("Absent"), nullptr);
  EXPECT_EQ(Resources::LoadTemplate("Absent"), nullptr);
  EXPECT_TRUE(logs.Lines().empty());
}

struct BrokenCase {
  const char* name;
  // A function, so the load runs inside the test body, after SetUp has set the asset folder and
  // emptied the caches. It returns true when the load gave null.
  std::function<bool()> loadsNothing;
  const char* expected;  // the start of the one error line
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.name;
}

class BrokenResourceTest : public ResourcesTest,
                           public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenResourceTest, IsNullWithOneErrorLineNamingTheFile) {
  EXPECT_TRUE(GetParam().loadsNothing());
  ASSERT_EQ(logs.Lines().size(), 1u);
  EXPECT_EQ(logs.Lines()[0].level, LogLevel::Error);
  // Only the start is compared, because the malformed JSON case goes on with parser detail. A
  // message shorter than the expected text is cut to its own length and so still fails.
  EXPECT_EQ(logs.Lines()[0].message.substr(0, std::string_view(GetParam().expected).size()),
            GetParam().expected);
}

// The cases fail at different stages: a field of the wrong type, broken syntax, a number far above
// the largest double (about 1.8E308), and a template with an unregistered component.
const BrokenCase kBrokenCases[] = {
    {"BrokenSettings", [] { return !Resources::Load<MachineSettings>("BrokenSettings"); },
     "fixtures/Resources/BrokenSettings.json: /spinSpeed: expected a number, got \"fast\""},
    {"TruncatedSettings", [] { return !Resources::Load<MachineSettings>("TruncatedSettings"); },
     "fixtures/Resources/TruncatedSettings.json: malformed JSON: "},
    {"OverflowSettings", [] { return !Resources::Load<MachineSettings>("OverflowSettings"); },
     "fixtures/Resources/OverflowSettings.json: /limits/1: the number 2E3550 is beyond the range "
     "of "
     "a double"},
    {"BrokenGem", [] { return !Resources::LoadTemplate("BrokenGem"); },
     "fixtures/Resources/BrokenGem.json: /components/0/type: unknown component type \"Gemstone\""},
};

INSTANTIATE_TEST_SUITE_P(Files, BrokenResourceTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ResourcesTest, LoadsATemplateByNameAndSharesIt) {
  std::shared_ptr<const Template> gem = Resources::LoadTemplate("Gem");
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->Source(), "fixtures/Resources/Gem.json");
  EXPECT_EQ(Resources::LoadTemplate("Gem"), gem);

  // One shared template makes separate nodes on each call, and the second still gets its Marker
  // with the stored id.
  World world;
  Node& a = Instantiate(world, *gem);
  Node& b = Instantiate(world, *gem);
  EXPECT_EQ(a.Name(), "Gem");
  EXPECT_EQ(ComponentAt<Marker>(b, "").id, 5);
  EXPECT_NE(&a, &b);
}

}  // namespace
}  // namespace engine::test
