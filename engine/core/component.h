#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class Node;
class World;
class Time;
class Fields;
class Collider;
struct Collision;
struct Collision2D;

// Behaviour attached to a node. Lifecycle, in order:
//   Awake      once, when added to an active node or when its node first becomes active
//   OnEnable   each time it becomes enabled on an active node
//   Start      once, before its first Update (in the frame's start pass)
//   FixedUpdate / Update / LateUpdate   each step or frame while enabled and active
//   OnDisable  each time it stops being enabled-and-active (and before OnDestroy)
//   OnDestroy  once, when destroyed, if it was awoken
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  // The node this component is on.
  [[nodiscard]] Node& GetNode() const { return *_node; }
  [[nodiscard]] World& GetWorld() const;
  [[nodiscard]] Time& GetTime() const;

  [[nodiscard]] bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled, awoken and on a node that is active in the hierarchy.
  [[nodiscard]] bool IsActiveAndEnabled() const { return _live; }
  [[nodiscard]] bool IsBeingDestroyed() const { return _destroying; }

  // Every stored field, listed once (f("jumpForce", jumpForce);). Serves
  // loading, copying, reference fix-up and saving.
  virtual void Reflect(Fields& fields);

  // Starts a routine on this component: it runs at once up to its first wait.
  // Routines stop when the node is deactivated or destroyed, or by StopRoutine.
  // It may start from Awake or on a disabled component; on a node that is not active in
  // the hierarchy, or a component being destroyed, nothing starts (an error is logged).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  [[nodiscard]] bool IsRoutineRunning(RoutineHandle handle) const;

  // The same searches as on the node this component is on (see Node).
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

 private:
  friend class Node;
  friend class World;

  // Brings Awake/OnEnable/OnDisable in line with the node's state and the flag.
  void Refresh();
  // Leaves the update list and runs OnDisable.
  void GoDormant();
  void Release() { ReleaseId(); }

  Node* _node = nullptr;
  int _updateIndex = -1;  // slot in the world's update list, -1 when not in it
  int _routineCount = 0;
  bool _enabled = true;
  bool _awoken = false;
  bool _live = false;  // OnEnable ran and OnDisable has not yet
  bool _started = false;
  bool _startQueued = false;
  bool _destroying = false;
  bool _destroyQueued = false;
};

}  // namespace engine
