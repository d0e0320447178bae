#pragma once

// Shared by the scene tests: components with one field of every kind, a
// lifecycle tracker, the fixture that points the asset folder at fixtures/,
// and a JSON comparison that tolerates float noise.

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"

namespace engine::test {

using Json = nlohmann::json;

// Values far apart, so a loader that stores the member's index instead of its value shows.
enum class Mood { Calm = 1, Angry = 4, Sleepy = 9 };
ENGINE_ENUM(Mood, Calm, Angry, Sleepy)

// The target of component references.
class Marker : public Component {
 public:
  int id = 0;
  void Reflect(Fields& f) override { f("id", id); }
};

// A typical level component: a few numbers and a reference.
class Hazard : public Component {
 public:
  int damage = 1;
  float speed = 0.0f;
  Ref<Node> pivot;
  void Reflect(Fields& f) override {
    f("damage", damage);
    f("speed", speed);
    f("pivot", pivot);
  }
};

// A plain value with its own Reflect, stored inside components.
struct Spring {
  float stiffness = 1.0f;
  int coils = 3;
  Ref<Node> end;

  void Reflect(Fields& f) {
    f("stiffness", stiffness);
    f("coils", coils);
    f("end", end);
  }
};

// One stored field of every kind, and what Awake saw of them.
class Probe : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  Mood mood = Mood::Calm;
  Vec2 offset{0.0f};
  Vec3 target{0.0f};
  Quat turn = kIdentity;
  Color tint;
  Ref<Node> anchor;
  Ref<Marker> marker;
  TemplateRef spawn;
  std::vector<int> counts;
  std::vector<Mood> moods;
  std::vector<Ref<Node>> waypoints;
  std::vector<Ref<Marker>> markers;
  std::array<Color, 2> palette{};
  std::array<Vec3, 2> corners{};
  Spring spring;
  std::vector<Spring> springs;

  void Reflect(Fields& f) override {
    f("flag", flag);
    f("count", count);
    f("speed", speed);
    f("label", label);
    f("mood", mood);
    f("offset", offset);
    f("target", target);
    f("turn", turn);
    f("tint", tint);
    f("anchor", anchor);
    f("marker", marker);
    f("spawn", spawn);
    f("counts", counts);
    f("moods", moods);
    f("waypoints", waypoints);
    f("markers", markers);
    f("palette", palette);
    f("corners", corners);
    f("spring", spring);
    f("springs", springs);
  }

  // Not stored: what the fields held when Awake ran.
  struct Seen {
    int count = -1;
    std::string label;
    Node* anchor = nullptr;
    Marker* marker = nullptr;
    int markerId = -1;
  };
  Seen atAwake;
  static inline int awakeCalls = 0;

  void Awake() override {
    ++awakeCalls;
    atAwake.count = count;
    atAwake.label = label;
    atAwake.anchor = anchor.Get();
    atAwake.marker = marker.Get();
    atAwake.markerId = atAwake.marker ? atAwake.marker->id : -1;
  }
};

// Logs "<name>.<Callback>" for the callbacks that happen once or on state changes,
// and counts updates.
class Tracker : public Component {
 public:
  std::string name;
  int updates = 0;
  static inline std::vector<std::string> log;

  void Reflect(Fields& f) override { f("name", name); }

  void Awake() override { log.push_back(name + ".Awake"); }
  void OnEnable() override { log.push_back(name + ".OnEnable"); }
  void Start() override { log.push_back(name + ".Start"); }
  void Update() override { ++updates; }
  void OnDisable() override { log.push_back(name + ".OnDisable"); }
  void OnDestroy() override { log.push_back(name + ".OnDestroy"); }
};

// Every scene test reads content from tests/engine/scene/fixtures and starts
// from empty caches, so no test sees another's parsed files.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAssetDirectory(WASHER_TEST_DIR "/fixtures");
    Templates::ClearCache();
    Resources::ClearCache();
    Probe::awakeCalls = 0;
    Tracker::log.clear();
  }
  void TearDown() override {
    Templates::ClearCache();
    Resources::ClearCache();
    Tracker::log.clear();
  }

  // A template file that must load.
  static std::shared_ptr<const Template> LoadTemplate(std::string_view name) {
    auto loaded = Templates::Load(name);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    return loaded.ok() ? loaded.value() : nullptr;
  }

  LogCapture logs;  // keeps expected error lines off the console
};

// The component of type T on the node at path below root; fails the test when absent.
template <class T>
T& ComponentAt(const Node& root, std::string_view path) {
  Node* node = root.Find(path);
  EXPECT_NE(node, nullptr) << "no node " << path;
  T* component = node ? node->GetComponent<T>() : nullptr;
  EXPECT_NE(component, nullptr) << "no component on " << path;
  if (!component) throw std::runtime_error("missing component");
  return *component;
}

// JSON equality where numbers only need to agree to within a small tolerance.
::testing::AssertionResult JsonNear(const Json& actual, const Json& expected,
                                    const std::string& where = "");

// Where a rotation sends the forward axis: compares rotations without caring
// about the sign of the quaternion.
inline Vec3 Forward(const Quat& rotation) {
  return rotation * Vec3(0, 0, 1);
}
inline Vec3 Up(const Quat& rotation) {
  return rotation * Vec3(0, 1, 0);
}

::testing::AssertionResult VecNear(const Vec3& actual, const Vec3& expected,
                                   float tolerance = 1e-4f);

}  // namespace engine::test
