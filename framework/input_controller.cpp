/*
 * Follows a press as a chain of records, each built from the one before. Per frame, Update starts
 * a fresh record on a press, hands the current one to the hold listeners while the pointer is held
 * and then advances it; Release announces it and puts a fresh one in its place. Only the advancing
 * step makes a record read as touching, so the touched event and the first hold event carry a
 * record without a previous position. Start times come from the clock of the current input system,
 * or are zero without one.
 */
#include "framework/input_controller.h"

#include <glm/geometric.hpp>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(Plinth::InputController)

namespace Plinth {
namespace {

// The clock of the world whose input is current; the records live outside any one component.
const engine::Time* CurrentTime() {
  engine::InputSystem* input = engine::InputSystem::Current();
  return input ? &input->GetWorld().GetTime() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- MouseData

MouseData MouseData::GetDefault(float touchTime, float touchTimeUnscaled) {
  MouseData record;
  record._touchTimeScaled = touchTime;
  record._touchTimeUnscaled = touchTimeUnscaled;
  return record;
}

MouseData MouseData::GetDefaultFromUpdate() {
  const engine::Time* time = CurrentTime();
  return time ? GetDefault(time->Elapsed(), time->UnscaledElapsed()) : GetDefault(0.0f, 0.0f);
}

MouseData::MouseData(const MouseData& mouseData, const engine::Vec2& mousePos)
    : _isTouching(true),
      _touchTimeScaled(mouseData._touchTimeScaled),
      _touchTimeUnscaled(mouseData._touchTimeUnscaled),
      _previousFramePosition(mousePos) {
  // The first step of a press has no earlier position, so it adds no movement. After that, going
  // from (10, 10) to (13, 14) gives a frame delta of (3, 4) and adds 5 to the distance; going
  // straight back returns the summed delta to zero while the distance grows to 10.
  const engine::Vec2 movement = mouseData._previousFramePosition
                                    ? mousePos - *mouseData._previousFramePosition
                                    : engine::Vec2(0.0f);
  _frameDragDelta = movement;
  _summaryDragDelta = mouseData._summaryDragDelta + movement;
  _summaryDragDistance = mouseData._summaryDragDistance + glm::length(movement);
}

engine::Vec2 MouseData::Position() const {
  engine::InputSystem* input = engine::InputSystem::Current();
  return input ? input->PointerPosition() : engine::Vec2(0.0f);
}

float MouseData::TouchDurationScaled() const {
  const engine::Time* time = CurrentTime();
  return (time ? time->Elapsed() : 0.0f) - _touchTimeScaled;
}

float MouseData::TouchDurationUnscaled() const {
  const engine::Time* time = CurrentTime();
  return (time ? time->UnscaledElapsed() : 0.0f) - _touchTimeUnscaled;
}

// ---------------------------------------------------------------- InputController

void InputController::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  engine::InputSystem& input = engine::InputSystem::Of(GetWorld());
  input.SetMultiTouchEnabled(false);
  _mouseData = Plinth::MouseData::GetDefaultFromUpdate();
}

void InputController::Update() {
  const engine::InputSystem& input = engine::InputSystem::Of(GetWorld());
  // Up and down in one frame with the pointer still held: the old press ended before the new
  // one began, so it is released first, with its own record.
  const bool releasedBeforePress =
      _mouseData.IsTouching() && input.PointerDown() && input.PointerUp() && input.PointerHeld();
  if (releasedBeforePress) Release();
  if (input.PointerDown()) {
    _mouseData = Plinth::MouseData::GetDefaultFromUpdate();
    _onMouseTouched.Fire(_mouseData);
  }
  if (input.PointerHeld()) {
    // Fires before the record advances, so its drag values end at the previous held frame, while
    // Position() reads the live pointer.
    _onMouseHold.Fire(_mouseData);
    _mouseData = Plinth::MouseData(_mouseData, input.PointerPosition());
  }
  if (input.PointerUp() && !releasedBeforePress) Release();
}

void InputController::Release() {
  _onMouseReleased.Fire(_mouseData);
  _mouseData = Plinth::MouseData::GetDefaultFromUpdate();
}

}  // namespace Plinth
