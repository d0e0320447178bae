// Random sequences of scene changes, made between frames, from inside callbacks and from
// routines, must keep every component's lifecycle in order and never touch freed memory
// (this test earns its keep under the sanitizer build).

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// What one component went through, kept outside it so it can be read after it is freed.
struct History {
  // Position in Stress::histories, used to name the component in violation messages.
  size_t index = 0;
  int awake = 0;
  int enable = 0;
  int disable = 0;
  int start = 0;
  int destroy = 0;
  // True from OnEnable to OnDisable; the other callbacks are judged against it.
  bool live = false;
};

// Stress and Chaos use each other, so the Stress methods that need the whole of Chaos are defined
// after it.
class Chaos;

// Owns the scene under test and makes random changes to it.
class Stress {
 public:
  // The scene's changes all draw from this one generator, so running a seed again repeats its
  // sequence.
  explicit Stress(uint32_t seed) { Random::Seed(seed); }

  void Violation(const History& history, const std::string& what) {
    // One broken rule can repeat every frame; the first 20 messages are kept and later ones
    // dropped.
    if (violations.size() < 20) {
      violations.push_back(what + " (component " + std::to_string(history.index) + ")");
    }
  }

  // Drops references to nodes that are gone, then picks one of the rest, or null if none is left.
  // The pointer is for immediate use, since the next change may destroy the node.
  Node* AnyNode() {
    std::erase_if(nodes, [](const Ref<Node>& node) { return !node; });
    if (nodes.empty()) return nullptr;
    return nodes[static_cast<size_t>(Random::Range(0, static_cast<int>(nodes.size())))].Get();
  }
  Chaos* AnyComponent();

  // One random change; depth limits how far callbacks that change things can nest.
  void RandomChange(int depth);
  void Check();

  // As the first member it would be destroyed last, after the lists its callbacks write to, so the
  // test deletes it by hand while those still exist.
  std::unique_ptr<World> world = std::make_unique<World>();
  World* current = world.get();  // still usable by callbacks while the world is destroyed
  // A deque, because adding at its end leaves existing elements in place and each Chaos keeps a
  // pointer to its own entry.
  std::deque<History> histories;
  std::vector<Ref<Node>> nodes;
  std::vector<Ref<Chaos>> components;
  // Never pruned, so routines that have already ended are also waited for and stopped.
  std::vector<RoutineHandle> routines;
  std::vector<std::string> violations;
};

// Checks its own lifecycle order and, now and then, changes the scene from inside a callback.
class Chaos : public Component {
 public:
  // The history is made on construction, so a component that never wakes has one too, with all its
  // counts at zero.
  Chaos(Stress* stress, int depth) : _stress(stress), _depth(depth) {
    _history = &stress->histories.emplace_back();
    _history->index = stress->histories.size() - 1;
  }

  void Awake() override {
    if (_history->awake++ > 0) Fail("Awake twice");
    if (_history->destroy > 0) Fail("Awake after OnDestroy");
    Maybe();
  }
  void OnEnable() override {
    if (_history->awake != 1) Fail("OnEnable before Awake");
    if (_history->live) Fail("OnEnable while enabled");
    if (!IsActiveAndEnabled()) Fail("OnEnable while not active and enabled");
    // Recorded before Maybe, whose change may disable this very component: the nested OnDisable
    // must find live already set.
    _history->live = true;
    ++_history->enable;
    Maybe();
    // Asked again because the change made by Maybe may have switched the component off.
    if (Random::Range(0, 3) == 0 && IsActiveAndEnabled()) {
      _stress->routines.push_back(StartRoutine(Wander(_depth)));
    }
  }
  void Start() override {
    if (_history->start++ > 0) Fail("Start twice");
    if (!_history->live) Fail("Start while disabled");
    Maybe();
  }
  void FixedUpdate() override { CheckUpdating("FixedUpdate"); }
  void Update() override {
    CheckUpdating("Update");
    Maybe();
  }
  void LateUpdate() override { CheckUpdating("LateUpdate"); }
  void OnDisable() override {
    if (!_history->live) Fail("OnDisable while disabled");
    // Cleared before Maybe for the same reason: a nested OnEnable or OnDestroy must not find it
    // still set.
    _history->live = false;
    ++_history->disable;
    Maybe();
  }
  void OnDestroy() override {
    if (_history->destroy++ > 0) Fail("OnDestroy twice");
    if (_history->live) Fail("OnDestroy while still enabled");
    if (_history->awake != 1) Fail("OnDestroy without Awake");
    Maybe();
  }

  [[nodiscard]] const History& GetHistory() const { return *_history; }

 private:
  void Fail(const std::string& what) { _stress->Violation(*_history, what); }
  // An update callback is in order only while the component is enabled and after exactly one
  // Start.
  void CheckUpdating(const char* callback) {
    if (!_history->live || _history->start != 1) Fail(std::string(callback) + " out of order");
  }
  // One call in four makes a change, at a depth one greater. Components added by that change carry
  // the new depth, and those at depth 3 make none, so callbacks that create components cannot
  // recurse without end.
  void Maybe() {
    if (_depth < 3 && Random::Range(0, 4) == 0) _stress->RandomChange(_depth + 1);
  }

  // Six rounds of a random wait followed by a random change, so the scene also changes while
  // routines are being resumed. The change may hit the component that runs this routine.
  Routine Wander(int depth) {
    for (int i = 0; i < 6; ++i) {
      switch (Random::Range(0, 6)) {
        case 0:
          co_await NextFrame();
          break;
        case 1:
          co_await EndOfFrame();
          break;
        case 2:
          co_await Seconds(Random::Range(0.0f, 0.1f));
          break;
        case 3:
          if (depth < 3) co_await Wander(depth + 1);
          break;
        case 4:
          if (!_stress->routines.empty()) {
            // Nothing filters the choice: the routine may be over, stopped, or itself waiting for
            // this one.
            co_await _stress->routines[static_cast<size_t>(
                Random::Range(0, static_cast<int>(_stress->routines.size())))];
          }
          break;
        default: {
          int frames = Random::Range(1, 4);
          // The reference stays valid across the wait because frames lives in the coroutine's own
          // state. Starting from 3, the condition gives false, false, then true.
          co_await Until([&frames] { return --frames <= 0; });
        }
      }
      if (depth < 3) _stress->RandomChange(depth + 1);
    }
  }

  Stress* _stress;
  // Points into Stress, not into the component, so the record outlives it.
  History* _history;
  int _depth;
};

Chaos* Stress::AnyComponent() {
  std::erase_if(components, [](const Ref<Chaos>& component) { return !component; });
  if (components.empty()) return nullptr;
  return components[static_cast<size_t>(Random::Range(0, static_cast<int>(components.size())))]
      .Get();
}

// Draws one of 18 equally likely numbers; adding a node and adding a component have two each,
// which keeps the scene growing against the many ways to destroy. Changes that find no target do
// nothing.
void Stress::RandomChange(int depth) {
  World& live = *current;
  switch (Random::Range(0, 18)) {
    case 0:
    case 1: {
      Node* parent = Random::Range(0, 2) == 0 ? AnyNode() : nullptr;
      nodes.emplace_back(live.CreateNode("n", parent));
      break;
    }
    case 2:
    case 3:
      if (Node* node = AnyNode()) components.emplace_back(node->AddComponent<Chaos>(this, depth));
      break;
    case 4:
      if (Node* node = AnyNode()) node->SetActive(!node->ActiveSelf());
      break;
    case 5:
      if (Chaos* component = AnyComponent()) component->SetEnabled(!component->Enabled());
      break;
    case 6:
      if (Node* node = AnyNode()) {
        Node* parent = AnyNode();
        // A node drawn as its own parent is moved to the root instead.
        node->SetParent(parent == node ? nullptr : parent);  // cycles are refused and logged
      }
      break;
    case 7:
      if (Node* node = AnyNode()) live.Destroy(*node);
      break;
    case 8:
      // The delay can outlast a frame, which is at most 0.06 s, so other changes can reach the
      // node before its time is up.
      if (Node* node = AnyNode()) live.Destroy(*node, Random::Range(0.0f, 0.1f));
      break;
    case 9:
      if (Node* node = AnyNode()) live.DestroyImmediate(*node);
      break;
    case 10:
      if (Chaos* component = AnyComponent()) live.Destroy(*component);
      break;
    case 11:
      if (Chaos* component = AnyComponent()) live.DestroyImmediate(*component);
      break;
    case 12:
      if (Chaos* component = AnyComponent()) component->StopAllRoutines();
      break;
    case 13:
      if (!routines.empty()) {
        live.StopRoutine(
            routines[static_cast<size_t>(Random::Range(0, static_cast<int>(routines.size())))]);
      }
      break;
    case 14: {
      // Built outside the world, so both components join it together when the tree is adopted,
      // half the time under an inactive root.
      auto tree = std::make_unique<Node>("tree");
      tree->AddComponent<Chaos>(this, depth);
      tree->AddChild(std::make_unique<Node>("leaf")).AddComponent<Chaos>(this, depth);
      if (Random::Range(0, 2) == 0) tree->SetActive(false);
      Node* parent = Random::Range(0, 2) == 0 ? AnyNode() : nullptr;
      Node& adopted = live.Adopt(std::move(tree), parent);
      nodes.emplace_back(adopted);
      // Collected from the tree after adoption, since callbacks run by then may already have
      // changed it.
      for (Chaos* component : adopted.GetComponentsInChildren<Chaos>(true)) {
        components.emplace_back(component);
      }
      break;
    }
    case 15:
      if (Chaos* component = AnyComponent()) live.Destroy(*component, Random::Range(0.0f, 0.1f));
      break;
    case 16:
      // About one change in 360 clears the scene, leaving it time to fill up in between.
      if (Random::Range(0, 20) == 0) live.DestroySceneNodes();
      break;
    default:
      if (Node* node = AnyNode()) {
        node->SetSurvivesSceneLoad(Random::Range(0, 2) == 0);
        // The index may be past the last sibling, as with 2 for an only child.
        node->SetSiblingIndex(Random::Range(0, 3));
      }
      break;
  }
}

// Compares each surviving component's own record with what the engine reports. Enabled three times
// and disabled twice leaves 1, which is right only while live.
void Stress::Check() {
  for (const Ref<Chaos>& ref : components) {
    const Chaos* component = ref.Get();
    if (!component) continue;
    const History& history = component->GetHistory();
    if (history.live != component->IsActiveAndEnabled()) {
      Violation(history, "enabled state out of step with OnEnable/OnDisable");
    }
    if (history.enable - history.disable != (history.live ? 1 : 0)) {
      Violation(history, "OnEnable and OnDisable out of balance");
    }
  }
}

class WorldStressTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(WorldStressTest, LifecycleStaysInOrderUnderRandomChanges) {
  LogCapture quiet;  // refused SetParent cycles log errors by design
  // Outside the block, so the records can be read once Stress and its world are gone.
  std::deque<History> histories;
  {
    Stress stress(GetParam());
    for (int frame = 0; frame < 300; ++frame) {
      int changes = Random::Range(0, 6);
      for (int i = 0; i < changes; ++i) stress.RandomChange(0);
      // Checked before and after the step, as changes from outside and those from callbacks can
      // each upset the state.
      stress.Check();
      stress.world->Step(Random::Range(0.0f, 0.06f));
      stress.Check();
    }
    EXPECT_EQ(stress.violations, std::vector<std::string>{}) << "while running";
    EXPECT_GT(stress.histories.size(), 50u) << "the scene should have been busy";
    // Everything left gets OnDisable and OnDestroy with the world, changes made meanwhile too.
    delete stress.world.release();
    EXPECT_EQ(stress.violations, std::vector<std::string>{});
    // Copied after the world is deleted, so the last OnDisable and OnDestroy calls are counted.
    histories = stress.histories;
  }
  for (size_t i = 0; i < histories.size(); ++i) {
    const History& history = histories[i];
    SCOPED_TRACE("component " + std::to_string(i));
    EXPECT_EQ(history.destroy, history.awake) << "every awoken component is destroyed once";
    EXPECT_EQ(history.enable, history.disable);
    // Start may be missing: a component can be destroyed before it ever gets one.
    EXPECT_LE(history.start, history.awake);
  }
}

// The upper end is excluded: seeds 1 to 40.
INSTANTIATE_TEST_SUITE_P(World, WorldStressTest, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace engine
