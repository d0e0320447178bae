/*
 * Keeps a component's callbacks in step with its enabled flag and its node's activity. Refresh
 * compares the wanted state with _live, then joins the world's live components or leaves them
 * through GoDormant. State changes before each callback runs, so a callback may call SetEnabled
 * and re-enter Refresh. Routine calls are passed on to the world.
 */
#include "engine/core/component.h"

#include <fmt/format.h>

#include "engine/core/callback.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

void ReportCallbackFailure(const Component& component, std::string_view callback,
                           std::string_view what) {
  std::string_view node = component.IsBeingDestroyed() ? "(destroyed)" : "";
  Log::Error(fmt::format("{} on node \"{}\"{} failed: {}", callback, component.GetNode().Name(),
                         node, what));
}

}  // namespace detail

Component::~Component() = default;

World& Component::GetWorld() const {
  ENGINE_CHECK(_node && _node->GetWorld(), "component is not in a world");  // no stand-in world
  return *_node->GetWorld();
}

Time& Component::GetTime() const {
  return GetWorld().GetTime();
}

void Component::Reflect(Fields& /*fields*/) {}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  Refresh();
}

void Component::Refresh() {
  if (_destroying || !_node || !_node->InWorld()) return;
  World& world = *_node->GetWorld();
  if (_node->ActiveInHierarchy() && !_awoken) {
    // Set first, so a Refresh from inside Awake doesn't run it twice.
    _awoken = true;
    detail::Invoke(*this, "Awake", [this] { Awake(); });
    // Awake may have destroyed this component, which must then not go live.
    if (_destroying) return;
  }
  // Read after Awake, which may have changed the flag or the node.
  bool shouldLive = _awoken && _enabled && _node->ActiveInHierarchy() && !_destroying;
  if (shouldLive && !_live) {
    _live = true;
    world.OnComponentLive(*this);
    detail::Invoke(*this, "OnEnable", [this] { OnEnable(); });
  } else if (!shouldLive && _live) {
    GoDormant();
  }
}

void Component::GoDormant() {
  _live = false;
  _node->GetWorld()->OnComponentDead(*this);
  detail::Invoke(*this, "OnDisable", [this] { OnDisable(); });
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return GetWorld().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  // Stopping without a world quietly does nothing, whereas GetWorld would fail its check.
  if (_node && _node->GetWorld()) GetWorld().StopRoutine(handle);
}

void Component::StopAllRoutines() {
  if (_node && _node->GetWorld()) GetWorld().StopRoutines(*this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  return _node && _node->GetWorld() && GetWorld().IsRoutineRunning(handle);
}

}  // namespace engine
