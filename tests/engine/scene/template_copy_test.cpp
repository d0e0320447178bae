// Copies of live nodes (Instantiate of a node): fields, structure and the
// reference fix-up that points references inside the copy at the copy.

#include <gtest/gtest.h>

#include "engine/scene/template.h"
#include "scene_test_support.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// Not registered, so it cannot be copied.
class Unlisted : public Component {};

// A machine with references inside itself, to a node outside it, and to itself.
struct LiveMachine {
  // Members are built in this order, so each node exists before its children and components are
  // added to it. Drum and Door sit under Machine, Light under Drum, and Floor outside.
  World world;
  Node& floor = world.CreateNode("Floor");
  Marker& floorMarker = floor.AddComponent<Marker>();
  Node& machine = world.CreateNode("Machine");
  Node& door = world.CreateNode("Door", &machine);
  Node& drum = world.CreateNode("Drum", &machine);
  Node& light = world.CreateNode("Light", &drum);
  Marker& drumMarker = drum.AddComponent<Marker>();
  Probe& probe = machine.AddComponent<Probe>();

  LiveMachine() {
    floorMarker.id = 1;
    drumMarker.id = 2;
    machine.SetLocalPosition({4, 0, 0});
    door.SetLocalPosition({0, 1, 0});
    probe.count = 12;
    probe.label = "washer";
    probe.tint = Color::Green();
    probe.anchor = &door;
    probe.marker = &drumMarker;
    // One of each kind: a node deeper inside, a node outside, null, and the machine itself.
    probe.waypoints = {&light, &floor, nullptr, &machine};
    probe.markers = {&floorMarker, &drumMarker};
    probe.spring.end = &floor;
    // References inside a vector of plain structs, which the fix-up has to reach as well.
    probe.springs = {Spring{2.0f, 1, &drum}, Spring{3.0f, 2, &floor}};
    // Building the original may already have run its Awake. From zero, the counter shows only what
    // the copy does.
    Probe::awakeCalls = 0;
  }
};

using CopyTest = SceneTest;

TEST_F(CopyTest, ReferencesInsideTheCopyPointIntoTheCopyAndOthersStay) {
  LiveMachine live;
  // Copying a node returns a pointer, null on failure, while instantiating a template into a world
  // returns a reference.
  Node* copy = Instantiate(live.machine);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, &live.machine);
  Node* door = copy->Find("Door");
  Node* drum = copy->Find("Drum");
  Node* light = copy->Find("Drum/Light");
  ASSERT_TRUE(door && drum && light);
  Marker* drumMarker = drum->GetComponent<Marker>();
  Probe& probe = ComponentAt<Probe>(*copy, "");

  EXPECT_EQ(probe.anchor.Get(), door);
  EXPECT_EQ(probe.marker.Get(), drumMarker);
  EXPECT_EQ(drumMarker->id, 2);
  // In order: Light maps to the copied Light, Floor stays the outside node, null stays null, and
  // the machine's reference to itself becomes the copy's root.
  EXPECT_EQ(probe.waypoints, (std::vector<Ref<Node>>{light, &live.floor, nullptr, copy}));
  EXPECT_EQ(probe.markers, (std::vector<Ref<Marker>>{&live.floorMarker, drumMarker}));
  EXPECT_EQ(probe.spring.end.Get(), &live.floor);
  ASSERT_EQ(probe.springs.size(), 2u);
  EXPECT_EQ(probe.springs[0].end.Get(), drum);
  EXPECT_EQ(probe.springs[1].end.Get(), &live.floor);

  // The original is untouched by the fix-up.
  EXPECT_EQ(live.probe.anchor.Get(), &live.door);
  EXPECT_EQ(live.probe.springs[0].end.Get(), &live.drum);
}

TEST_F(CopyTest, TheCopyRunsAwakeWithItsFieldsAndFixedReferencesInPlace) {
  LiveMachine live;
  Node* copy = Instantiate(live.machine);
  ASSERT_NE(copy, nullptr);
  const Probe& probe = ComponentAt<Probe>(*copy, "");
  EXPECT_EQ(Probe::awakeCalls, 1);
  EXPECT_EQ(probe.atAwake.count, 12);
  EXPECT_EQ(probe.atAwake.label, "washer");
  // If references were fixed only after Awake, this snapshot would hold the original's door, even
  // though the field itself would look right by now.
  EXPECT_EQ(probe.atAwake.anchor, copy->Find("Door"));
  EXPECT_EQ(probe.atAwake.markerId, 2);
}

TEST_F(CopyTest, TheCopyIsIndependentOfLaterChangesToTheOriginal) {
  LiveMachine live;
  Node* copy = Instantiate(live.machine);
  ASSERT_NE(copy, nullptr);

  // Each change below touches something the copy also has: plain values, a list, a nested struct,
  // a component on a child, a position and the child structure.
  live.probe.count = 0;
  live.probe.label = "changed";
  live.probe.waypoints.clear();
  live.probe.springs[0].coils = 40;
  live.drumMarker.id = 50;
  live.door.SetLocalPosition({9, 9, 9});
  live.world.CreateNode("Extra", &live.machine);
  // live.light dangles from here on. The copy's first waypoint still resolves because it points at
  // the copy's own Light.
  live.world.DestroyImmediate(live.light);

  Probe& probe = ComponentAt<Probe>(*copy, "");
  EXPECT_EQ(probe.count, 12);
  EXPECT_EQ(probe.label, "washer");
  EXPECT_EQ(probe.tint, Color::Green());
  EXPECT_EQ(probe.waypoints.size(), 4u);
  EXPECT_EQ(probe.springs[0].coils, 1);
  EXPECT_EQ(ComponentAt<Marker>(*copy, "Drum").id, 2);
  EXPECT_TRUE(VecNear(copy->Find("Door")->LocalPosition(), {0, 1, 0}));
  // Door and Drum only; "Extra" was added to the original after the copy was made.
  EXPECT_EQ(copy->ChildCount(), 2u);
  ASSERT_NE(copy->Find("Drum/Light"), nullptr);
  EXPECT_EQ(probe.waypoints[0].Get(), copy->Find("Drum/Light"));
}

TEST_F(CopyTest, KeepsActivationEnabledFlagsAndNodeSettings) {
  World world;
  Node& original = world.CreateNode("Original");
  original.SetLayer(5);
  original.SetTag("Cloth");
  Node& sleeping = world.CreateNode("Sleeping", &original);
  sleeping.SetActive(false);
  sleeping.AddComponent<Tracker>().name = "sleeping";
  Tracker& off = original.AddComponent<Tracker>();
  off.name = "off";
  off.SetEnabled(false);
  // Drops the lines logged while the original was built.
  Tracker::log.clear();

  Node* copy = Instantiate(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Layer(), 5);
  EXPECT_EQ(copy->Tag(), "Cloth");
  EXPECT_FALSE(copy->Find("Sleeping")->ActiveSelf());
  EXPECT_FALSE(ComponentAt<Tracker>(*copy, "").Enabled());
  // A disabled component on an active node still gets Awake, but no OnEnable. The one on the
  // inactive node gets no callback at all.
  EXPECT_EQ(Tracker::log, (Strings{"off.Awake"}));
}

TEST_F(CopyTest, PlacesTheCopyUnderAParentLocallyOrAtAWorldPose) {
  LiveMachine live;
  Node& shelf = live.world.CreateNode("Shelf");
  shelf.SetLocalPosition({0, 10, 0});

  // With only a parent given, the local position is kept: (4, 0, 0) under a shelf at height 10
  // puts the copy at (4, 10, 0) in the world.
  Node* local = Instantiate(live.machine, &shelf);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->Parent(), &shelf);
  EXPECT_TRUE(VecNear(local->LocalPosition(), {4, 0, 0}));

  const Quat rotation = QuatFromEuler({0, 90, 0});
  // Here the position and rotation are in world space, so the shelf's height is not added: y stays
  // 1, not 11. A quarter turn about y takes forward from +z to +x.
  Node* posed = Instantiate(live.machine, {1, 1, 1}, rotation, &shelf);
  ASSERT_NE(posed, nullptr);
  EXPECT_EQ(posed->Parent(), &shelf);
  EXPECT_TRUE(VecNear(posed->Position(), {1, 1, 1}));
  EXPECT_TRUE(VecNear(Forward(posed->Rotation()), {1, 0, 0}));

  // A copy of a child goes to the roots when no parent is given.
  Node* lifted = Instantiate(live.door);
  ASSERT_NE(lifted, nullptr);
  EXPECT_EQ(lifted->Parent(), nullptr);
  // A copy without a parent is appended after the existing roots.
  EXPECT_EQ(live.world.Root(live.world.RootCount() - 1), lifted);
}

TEST_F(CopyTest, AComponentTypeThatIsNotRegisteredStopsTheCopyWithAnError) {
  World world;
  Node& original = world.CreateNode("Odd");
  original.AddComponent<Unlisted>();
  size_t roots = world.RootCount();

  EXPECT_EQ(Instantiate(original), nullptr);
  // The failed copy leaves no partly built node among the roots.
  EXPECT_EQ(world.RootCount(), roots);
  ASSERT_EQ(logs.Count(LogLevel::Error), 1u);
  EXPECT_EQ(
      logs.Lines()[0].message,
      "cannot copy node \"Odd\": component type engine::test::(anonymous namespace)::Unlisted "
      "is not registered");
}

TEST_F(CopyTest, CopyFieldsCopiesEveryReflectedField) {
  LiveMachine live;
  // Belongs to no node: CopyFields works on the reflected fields alone.
  Probe other;
  CopyFields(live.probe, other);
  // Both sides are written through Reflect, so a field added there later is compared without
  // changing this test.
  EXPECT_EQ(WriteFieldsToJson(other), WriteFieldsToJson(live.probe));
  EXPECT_EQ(other.anchor.Get(), &live.door);  // a plain field copy: no fix-up
}

}  // namespace
}  // namespace engine::test
