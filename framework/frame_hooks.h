#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/single_instance.h"

namespace Plinth {

// Turns the frame callbacks into events any object can subscribe to, and runs routines for
// objects that are not components (StartRoutine and StopRoutine, inherited, run them on this
// node). It keeps its node alive across scene loads.
class FrameHooks final : public engine::Component, public SingleInstance<FrameHooks> {
 public:
  engine::Event<> OnUpdate;
  engine::Event<> OnLateUpdate;
  engine::Event<> OnFixedUpdate;
  engine::Event<> OnDrawGizmosEvent;

  // Called by a renderer's debug layer when it draws its overlays; headless nothing calls it.
  void OnDrawGizmos() { OnDrawGizmosEvent.Fire(); }

  void Awake() override;
  void Update() override { OnUpdate.Fire(); }
  void LateUpdate() override { OnLateUpdate.Fire(); }
  void FixedUpdate() override { OnFixedUpdate.Fire(); }
};

}  // namespace Plinth
