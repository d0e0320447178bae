#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class World;

// The slots of a frame that engine libraries (tweens, physics, input,
// drawing, scene loading) plug into. World::Step runs them in this order,
// around the components' own callbacks.
enum class FramePhase {
  FrameStart,   // before anything else: pending scene loads
  Input,        // pointer and keys
  FixedTweens,  // inside each fixed step, before FixedUpdate
  Physics,      // inside each fixed step, after FixedUpdate: 2D, 3D, then contact callbacks
  Tweens,       // after Update and the frame routines
  LateTweens,   // after LateUpdate
  Draw,         // after deferred destruction
};

// A per-world service of an engine library. Made on first use with
// World::GetSystem<S>() and destroyed with the world, after its nodes.
class WorldSystem {
 public:
  explicit WorldSystem(World& world) : _world(world) {}
  virtual ~WorldSystem() = default;
  WorldSystem(const WorldSystem&) = delete;
  WorldSystem& operator=(const WorldSystem&) = delete;

  virtual void OnPhase(FramePhase /*phase*/) {}
  // Systems run in ascending priority within a phase (ties: order of creation).
  [[nodiscard]] virtual int Priority() const { return 0; }

  [[nodiscard]] World& GetWorld() const { return _world; }

 private:
  World& _world;
};

// Owns the nodes of one running game and advances them frame by frame.
// One Step(dt) runs: frame start, input, fixed steps (fixed tweens,
// FixedUpdate, physics), Start of new components, Update, frame routines,
// tweens, LateUpdate, late tweens, deferred destruction, draw, end-of-frame
// routines.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Advances exactly one frame of dt seconds (clamped to 0..1/3).
  void Step(float dt);
  [[nodiscard]] bool IsStepping() const { return _stepping; }
  // A world no one looks at (the bot's headless runs) may leave out the draw phase: drawing
  // reads the scene and changes nothing the game reads, so the frames play out the same.
  void SetDrawing(bool drawing) { _drawing = drawing; }
  [[nodiscard]] bool Drawing() const { return _drawing; }

  [[nodiscard]] Time& GetTime() { return _time; }
  [[nodiscard]] const Time& GetTime() const { return _time; }

  // A new active node at the roots, or as the last child of parent.
  Node& CreateNode(std::string name = "Node", Node* parent = nullptr);
  // Takes a stand-alone node tree into the world (roots, or under parent).
  Node& Adopt(std::unique_ptr<Node> node, Node* parent = nullptr);
  // Takes several trees as roots; all are in place before any Awake runs,
  // so the components of one may find the others.
  void AdoptRoots(std::vector<std::unique_ptr<Node>> nodes);

  [[nodiscard]] size_t RootCount() const { return _roots.size(); }
  [[nodiscard]] Node* Root(size_t index) const { return _roots.at(index).get(); }
  // A snapshot of the root nodes, in order.
  [[nodiscard]] std::vector<Node*> Roots() const;
  // A node by path from the roots ("Level/Finish"); active or not.
  [[nodiscard]] Node* Find(std::string_view path) const;

  // Destruction at the end of this frame (deferred), after a delay of scaled
  // time, or at once. Destroying a node destroys its subtree; OnDisable and
  // OnDestroy run once each; Refs read as empty afterwards.
  void Destroy(Node& node);
  void Destroy(Node& node, float seconds);
  void Destroy(Component& component);
  void Destroy(Component& component, float seconds);
  void DestroyImmediate(Node& node);
  void DestroyImmediate(Component& component);
  // Immediately destroys every root node that does not survive scene loads.
  void DestroySceneNodes();
  // Live nodes and components whose timed Destroy has not come yet: what a leak count waits
  // for, since what is scheduled to go is not left behind.
  [[nodiscard]] size_t PendingDestroyCount() const;

  // Tells every active component that the application went to the background or came back.
  void SetApplicationPaused(bool paused);
  [[nodiscard]] bool ApplicationPaused() const { return _applicationPaused; }

  // The system of type S, made on first request (S needs a constructor taking World&).
  template <class S>
  S& GetSystem() {
    if (S* existing = FindSystem<S>()) return *existing;
    auto made = std::make_unique<S>(*this);
    S& system = *made;
    AddSystem(std::type_index(typeid(S)), std::move(made));
    return system;
  }
  template <class S>
  [[nodiscard]] S* FindSystem() const {
    for (const auto& entry : _systems) {
      if (entry.type == std::type_index(typeid(S))) return static_cast<S*>(entry.system.get());
    }
    return nullptr;
  }

  // Routines (started through Component::StartRoutine).
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutines(const Component& owner);
  [[nodiscard]] bool IsRoutineRunning(RoutineHandle handle) const;
  [[nodiscard]] size_t RunningRoutineCount() const;

 private:
  friend class Node;
  friend class Component;
  friend struct RoutineState;
  friend struct NextFrame;
  friend struct EndOfFrame;
  friend struct Seconds;
  friend struct Until;
  friend struct RoutineAwaiter;
  friend class Routine;

  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
    size_t created;  // order of creation, for teardown
  };
  struct DelayedDestroy {
    Ref<Object> target;
    double at;
  };

  void AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
  void RunPhase(FramePhase phase);
  void RunFixedSteps();
  void RunStarts();
  template <class Call>
  void RunUpdateList(Call call);
  void CompactUpdateList();
  void ProcessDestruction();
  void FlushGraveyard();

  // Update-list bookkeeping for live components.
  void OnComponentLive(Component& component);
  void OnComponentDead(Component& component);

  // Teardown: callbacks, Ref release, detachment; memory is freed later.
  void TearDown(Node& node);
  void TearDown(Component& component);
  // The steps of a node's teardown, run over each node of its subtree in turn.
  void DeactivateForTearDown(Node& node);
  void DestroyComponentsOf(Node& node);

  // Routine scheduling.
  void ResumeRoutine(RoutineState& state);
  void FinishRoutine(RoutineState& state);
  void RunRoutines(bool endOfFrame);
  RoutineState* FindRoutine(RoutineHandle handle) const;
  RoutineHandle StartRoutineState(Component& owner, Routine::Handle coroutine);
  void CompactRoutines();

  Time _time;
  std::vector<std::unique_ptr<Node>> _roots;
  std::vector<SystemEntry> _systems;  // sorted by priority, stable
  size_t _phaseCursor = 0;            // the system running in the current phase
  bool _phaseRunning = false;
  std::vector<Component*> _updateList;  // nullptr where a component left mid-pass
  std::vector<Ref<Component>> _startQueue;
  std::vector<Ref<Object>> _destroyQueue;
  std::vector<DelayedDestroy> _delayedDestroy;
  std::vector<std::unique_ptr<Node>> _deadNodes;
  std::vector<std::unique_ptr<Component>> _deadComponents;
  std::vector<std::unique_ptr<RoutineState>> _routines;  // in start order
  uint64_t _nextRoutineId = 0;
  size_t _liveRoutines = 0;
  bool _inEndOfFramePass = false;
  bool _updateListDirty = false;
  bool _stepping = false;
  bool _drawing = true;
  bool _applicationPaused = false;
  bool _tearingDownWorld = false;
};

}  // namespace engine
