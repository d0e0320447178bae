// Templates: parsing files, instantiating them into a world, nesting with
// overrides, and placing instances.

#include "engine/scene/template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scene_test_support.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// Loads fixture templates, instantiates them into a fresh World, and checks the nodes, field
// values and references that come out. The usual path is LoadTemplate for the shared template,
// Instantiate for a copy of its prototype, then Find or ComponentAt with a path from the copy's
// root, where an empty path means the root itself. The expected numbers mirror the JSON fixtures,
// so the two have to be changed together. The template cache, the asset folder and the counters
// and logs of the test components are shared state, and the checks on logs and counters need them
// empty when a test starts. The raw fixture is also parsed here without the loader, to compare
// written fields with what the file says.
Json ReadFixture(const std::string& relative) {
  std::ifstream file(std::string(WASHER_TEST_DIR "/fixtures/") + relative);
  std::stringstream text;
  text << file.rdbuf();
  // A file that cannot be opened leaves the text empty, and parse throws on empty input, so a
  // wrong path fails the test instead of comparing against nothing.
  return Json::parse(text.str());
}

using TemplateTest = SceneTest;

TEST_F(TemplateTest, EveryFieldKindRoundTripsThroughATemplate) {
  auto gadget = LoadTemplate("gadget");
  ASSERT_TRUE(gadget);
  // The template goes by the name it was loaded with. Its root node is called "Gadget" by the
  // file, which is a separate name.
  EXPECT_EQ(gadget->Name(), "gadget");
  EXPECT_EQ(gadget->Source(), "fixtures/templates/gadget.json");

  World world;
  Node& root = Instantiate(world, *gadget);
  Probe& probe = ComponentAt<Probe>(root, "");
  Node* body = root.Find("Body");
  Node* eye = root.Find("Body/Eye");
  Node* base = root.Find("Base");
  // Stops here if a path finds nothing, because body is dereferenced further down.
  ASSERT_TRUE(body && eye && base);

  EXPECT_TRUE(probe.flag);
  EXPECT_EQ(probe.count, 42);
  EXPECT_EQ(probe.mood, Mood::Angry);
  // References are written as paths in the file and must lead to nodes of this instance, not to
  // those of the template's prototype.
  EXPECT_EQ(probe.anchor.Get(), eye);
  EXPECT_EQ(probe.marker.Get(), &ComponentAt<Marker>(root, "Body/Tail"));
  // A template reference holds the template object itself. The pointers can be compared because a
  // second load of "crate" gives the cached object.
  EXPECT_EQ(probe.spawn.Get(), LoadTemplate("crate").get());
  // A path may lead to the instance's own root, and a null entry keeps its place in the list.
  EXPECT_EQ(probe.waypoints, (std::vector<Ref<Node>>{&root, base, nullptr}));
  EXPECT_EQ(probe.markers, (std::vector<Ref<Marker>>{body->GetComponent<Marker>(),
                                                     &ComponentAt<Marker>(root, "Body/Tail")}));
  EXPECT_EQ(probe.spring.end.Get(), eye);
  ASSERT_EQ(probe.springs.size(), 2u);
  EXPECT_EQ(probe.springs[0].end.Get(), base);

  // Written back relative to the instance, the fields are what the file says.
  auto reflect = [](void* p, Fields& f) { static_cast<Probe*>(p)->Reflect(f); };
  // The last argument is the node that reference paths are written from. With the instance's root
  // they come out as in the file, wherever the instance sits in the world.
  Json written = Json::parse(WriteFieldsToJson(&probe, reflect, &root));
  // Exact equality would not do: a number such as 0.1 changes when it passes through a 32-bit
  // float.
  EXPECT_TRUE(JsonNear(written, ReadFixture("templates/gadget.json")["components"][0]["fields"]));
}

TEST_F(TemplateTest, NodeKeysAndComponentFlagsAreRead) {
  auto gadget = LoadTemplate("gadget");
  ASSERT_TRUE(gadget);
  World world;
  Node& root = Instantiate(world, *gadget);

  EXPECT_EQ(root.Name(), "Gadget");
  EXPECT_EQ(root.Layer(), 3);
  EXPECT_EQ(root.Tag(), "Machine");
  EXPECT_TRUE(VecNear(root.LocalPosition(), {1, 2, 3}));
  // Rotations are compared by the direction they give, because a quaternion and its negation are
  // the same rotation.
  EXPECT_TRUE(VecNear(Forward(root.LocalRotation()), {1, 0, 0}));
  EXPECT_TRUE(VecNear(root.LocalScale(), {1, 2, 1}));
  // Find also returns inactive nodes, otherwise this would dereference null.
  EXPECT_FALSE(root.Find("Hidden")->ActiveSelf());
  EXPECT_FALSE(ComponentAt<Tracker>(root, "Off").Enabled());
  // The inactive node's component has not woken; the disabled one woke but is not enabled.
  EXPECT_EQ(Tracker::log, (Strings{"off.Awake"}));
}

// Changes the first instance in several ways, then checks two others. The second was made before
// the changes and shows that instances share nothing; the third was made after them and shows that
// the template was not touched.
TEST_F(TemplateTest, EachInstanceIsIndependentOfTheOthersAndOfTheTemplate) {
  auto crate = LoadTemplate("crate");
  ASSERT_TRUE(crate);
  World world;
  Node& first = Instantiate(world, *crate);
  Node& second = Instantiate(world, *crate);
  ASSERT_NE(&first, &second);

  ComponentAt<Probe>(first, "").count = 99;
  ComponentAt<Marker>(first, "Lid").id = 100;
  first.Find("Lid")->SetLocalPosition({5, 5, 5});
  world.CreateNode("Extra", &first);
  // Comes last because the lines above still need the Lid. It removes a node that the first
  // instance's own references point to.
  world.DestroyImmediate(*first.Find("Lid"));

  Node& third = Instantiate(world, *crate);
  for (Node* copy : {&second, &third}) {
    Probe& probe = ComponentAt<Probe>(*copy, "");
    EXPECT_EQ(probe.count, 1);
    EXPECT_EQ(copy->ChildCount(), 1u);
    EXPECT_EQ(ComponentAt<Marker>(*copy, "Lid").id, 7);
    EXPECT_TRUE(VecNear(copy->Find("Lid")->LocalPosition(), {0, 0.5f, 0}));
    // Each copy's references point into that copy.
    EXPECT_EQ(probe.marker.Get(), copy->Find("Lid")->GetComponent<Marker>());
    EXPECT_EQ(probe.anchor.Get(), copy->Find("Lid"));
  }
  // First, second and third; "Extra" was created under the first and is no root.
  EXPECT_EQ(world.RootCount(), 3u);
  EXPECT_EQ(crate->Prototype().ChildCount(), 1u);
  // The prototype is a node tree that belongs to no world, which is why loading alone wakes
  // nothing.
  EXPECT_FALSE(crate->Prototype().InWorld());
}

// Reads the values the Probe saw while waking, kept in atAwake. Checking its fields after
// Instantiate would not notice if they had been filled in too late.
TEST_F(TemplateTest, FieldsAndReferencesAreInPlaceBeforeAwake) {
  auto crate = LoadTemplate("crate");
  ASSERT_TRUE(crate);
  World world;
  Node& root = Instantiate(world, *crate);
  const Probe& probe = ComponentAt<Probe>(root, "");

  // The crate has one Probe, and waking must happen once, not once for the prototype and again for
  // the copy.
  EXPECT_EQ(Probe::awakeCalls, 1);
  EXPECT_EQ(probe.atAwake.count, 1);
  EXPECT_EQ(probe.atAwake.label, "crate");
  EXPECT_EQ(probe.atAwake.anchor, root.Find("Lid"));
  // The referenced component sits on a child, and its fields were read too.
  EXPECT_EQ(probe.atAwake.marker, root.Find("Lid")->GetComponent<Marker>());
  EXPECT_EQ(probe.atAwake.markerId, 7);
}

// The stack holds two crates, Bottom as it is and Top with overrides, so each overridden value can
// be compared with the original: count 1 against 5, Lid id 7 against 9.
TEST_F(TemplateTest, NestedInstancesTakeOverridesTransformsAndExtraChildren) {
  auto stack = LoadTemplate("stack");
  ASSERT_TRUE(stack);
  World world;
  Node& root = Instantiate(world, *stack);
  Node* bottom = root.Find("Bottom");
  Node* top = root.Find("Top");
  ASSERT_TRUE(bottom && top);

  // The untouched instance is the template as it is.
  EXPECT_EQ(ComponentAt<Probe>(*bottom, "").count, 1);
  EXPECT_EQ(ComponentAt<Marker>(*bottom, "Lid").id, 7);
  EXPECT_EQ(bottom->ChildCount(), 1u);

  // Overrides change only the named fields; the rest stays as the template has it.
  Probe& topProbe = ComponentAt<Probe>(*top, "");
  EXPECT_EQ(topProbe.count, 5);
  EXPECT_EQ(topProbe.mood, Mood::Sleepy);
  EXPECT_EQ(topProbe.label, "crate");
  EXPECT_EQ(ComponentAt<Marker>(*top, "Lid").id, 9);
  // References made inside the nested template point into this instance of it...
  EXPECT_EQ(topProbe.marker.Get(), top->Find("Lid")->GetComponent<Marker>());
  // ...and references written in this file are paths from this file's root.
  EXPECT_EQ(topProbe.waypoints, std::vector<Ref<Node>>{bottom});

  EXPECT_TRUE(VecNear(top->LocalPosition(), {0, 2, 0}));
  // Up turned from {0, 1, 0} to {-1, 0, 0} is what a quarter turn about z gives.
  EXPECT_TRUE(VecNear(Up(top->LocalRotation()), {-1, 0, 0}));
  EXPECT_TRUE(VecNear(top->LocalScale(), {2, 2, 2}));

  // Extra children come after the template's own.
  ASSERT_EQ(top->ChildCount(), 2u);
  EXPECT_EQ(top->Child(0)->Name(), "Lid");
  EXPECT_EQ(top->Child(1)->Name(), "Sticker");
  EXPECT_EQ(ComponentAt<Tracker>(*top, "Sticker").name, "sticker");

  // The outer file's own references can reach into nested instances, which therefore have to be
  // built before those paths are looked up.
  Probe& rootProbe = ComponentAt<Probe>(root, "");
  EXPECT_EQ(rootProbe.anchor.Get(), bottom);
  EXPECT_EQ(rootProbe.marker.Get(), top->Find("Lid")->GetComponent<Marker>());
  EXPECT_EQ(rootProbe.waypoints,
            (std::vector<Ref<Node>>{top->Find("Sticker"), bottom->Find("Lid")}));

  // The nested template itself is not changed by the overrides.
  EXPECT_EQ(ComponentAt<Probe>(LoadTemplate("crate")->Prototype(), "").count, 1);
}

// A tower holds stacks, which hold crates. The Lid's id is 7 in the crate, 9 after the stack's
// override, and 11 where the tower overrides it again for Floor2, so the outermost file wins.
TEST_F(TemplateTest, OverridesReachThroughTwoLevelsOfNesting) {
  auto tower = LoadTemplate("tower");
  ASSERT_TRUE(tower);
  World world;
  Node& root = Instantiate(world, *tower);

  EXPECT_EQ(ComponentAt<Marker>(root, "Floor1/Top/Lid").id, 9);
  EXPECT_EQ(ComponentAt<Marker>(root, "Floor2/Top/Lid").id, 11);
  EXPECT_EQ(ComponentAt<Tracker>(root, "Floor1/Top/Sticker").name, "sticker");
  EXPECT_EQ(ComponentAt<Tracker>(root, "Floor2/Top/Sticker").name, "high");
  EXPECT_TRUE(VecNear(root.Find("Floor2")->LocalPosition(), {0, 5, 0}));
  // Each floor's references stay inside that floor.
  EXPECT_EQ(ComponentAt<Probe>(root, "Floor2").anchor.Get(), root.Find("Floor2/Bottom"));
  EXPECT_EQ(ComponentAt<Probe>(root, "Floor2/Top").waypoints,
            std::vector<Ref<Node>>{root.Find("Floor2/Bottom")});
}

TEST_F(TemplateTest, InstantiateAtAWorldPoseUnderATransformedParent) {
  auto crate = LoadTemplate("crate");
  ASSERT_TRUE(crate);
  World world;
  Node& holder = world.CreateNode("Holder");
  holder.SetLocalPosition({10, 0, 0});
  holder.SetLocalRotation(QuatFromEuler({0, 90, 0}));
  // The moved, turned and scaled parent makes local and world values differ, so a pose applied as
  // local would be caught. The scale also doubles the Lid's offset of 0.5 to one unit along the
  // placed node's up.
  holder.SetLocalScale({2, 2, 2});

  const Vec3 position{1, 2, 3};
  const Quat rotation = QuatFromEuler({0, 0, 90});
  Node& placed = Instantiate(world, *crate, position, rotation, &holder);

  EXPECT_EQ(placed.Parent(), &holder);
  EXPECT_TRUE(VecNear(placed.Position(), position));
  // Forward alone would leave the roll about that axis unchecked; together with Up it fixes the
  // whole rotation.
  EXPECT_TRUE(VecNear(Forward(placed.Rotation()), Forward(rotation)));
  EXPECT_TRUE(VecNear(Up(placed.Rotation()), Up(rotation)));
  // The template's inner layout comes along, scaled by the parent.
  EXPECT_TRUE(VecNear(placed.Find("Lid")->Position(), position + Up(rotation) * 0.5f * 2.0f));

  // Without a parent the new node is a root, so its world pose is the given one directly.
  Node& loose = Instantiate(world, *crate, position, rotation);
  EXPECT_EQ(loose.Parent(), nullptr);
  EXPECT_TRUE(VecNear(loose.Position(), position));
  EXPECT_TRUE(VecNear(Up(loose.Rotation()), Up(rotation)));
}

TEST_F(TemplateTest, InstantiateWithoutAPoseKeepsTheTemplatesLocalTransform) {
  auto gadget = LoadTemplate("gadget");
  ASSERT_TRUE(gadget);
  World world;
  Node& holder = world.CreateNode("Holder");
  holder.SetLocalPosition({10, 0, 0});
  Node& child = Instantiate(world, *gadget, &holder);
  EXPECT_EQ(child.Parent(), &holder);
  EXPECT_TRUE(VecNear(child.LocalPosition(), {1, 2, 3}));
  // The holder is only moved, not turned or scaled, so the positions add up: 10 + 1, 2, 3.
  EXPECT_TRUE(VecNear(child.Position(), {11, 2, 3}));
}

TEST_F(TemplateTest, TemplateFilesAreParsedOnceAndSharedUntilTheCacheIsCleared) {
  auto first = LoadTemplate("crate");
  auto second = LoadTemplate("crate");
  EXPECT_EQ(first, second);
  Templates::ClearCache();
  auto third = LoadTemplate("crate");
  // The old template is still held by first, so the new one cannot land at the same address by
  // chance.
  EXPECT_NE(first, third);
  // A bare name is looked up in the templates folder, while a name with a folder in it starts at
  // the asset folder.
  EXPECT_EQ(Templates::PathOf("crate"), AssetDirectory() / "templates/crate.json");
  EXPECT_EQ(Templates::PathOf("levels/level_01"), AssetDirectory() / "levels/level_01.json");
}

TEST_F(TemplateTest, ParsesTextGivenDirectly) {
  auto parsed = Template::Parse(
      R"({"name": "Loose", "components": [{"type": "Marker", "fields": {"id": 3}}]})",
      "inline.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  // Text has no template name to load it by, so the name comes from the root node's "name" key.
  EXPECT_EQ(parsed.value()->Name(), "Loose");
  World world;
  EXPECT_EQ(ComponentAt<Marker>(Instantiate(world, *parsed.value()), "").id, 3);
}

// The shown path starts with the asset folder's own name, here "fixtures", and leaves out what
// lies above it, so messages read the same on different machines.
TEST_F(TemplateTest, ErrorsNameTheFileUnderTheAssetFolderWhateverTheFolderIsCalled) {
  std::filesystem::path file = AssetDirectory() / "levels" / "level_02.json";
  EXPECT_EQ(Templates::DisplayPath(file), "fixtures/levels/level_02.json");
  // A folder given with a trailing slash (as a command line may) names the same way.
  SetAssetDirectory(WASHER_TEST_DIR "/fixtures/");
  // std::filesystem gives an empty filename() for a path that ends in a slash, so the folder's
  // name cannot simply be taken from there.
  EXPECT_EQ(Templates::DisplayPath(AssetDirectory() / "levels" / "level_02.json"),
            "fixtures/levels/level_02.json");
  // A file outside the asset folder is shown as it is.
  EXPECT_EQ(Templates::DisplayPath("/elsewhere/x.json"), "/elsewhere/x.json");
}

}  // namespace
}  // namespace engine::test
