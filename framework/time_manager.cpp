/*
 * Holds the requested time scale apart from the engine's, so that a pause can put the engine at 0
 * without losing the request.
 */
#include "framework/time_manager.h"

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(Plinth::TimeManager)

namespace Plinth {
void TimeManager::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
  _lastTimeScale = GetTime().Scale();
  _isPaused = GetTime().Scale() == 0.0f;
}

float TimeManager::Timescale() const {
  return GetTime().Scale();
}

void TimeManager::SetTimescale(float value) {
  // After SetTimescale(2) during a pause the engine stays at 0, and SetIsPaused(false) then
  // applies the 2.
  if (!_isPaused) GetTime().SetScale(value);
  _lastTimeScale = value;
  _onTimescaleChanged.Fire(value);
}

void TimeManager::SetIsPaused(bool paused) {
  _isPaused = paused;
  GetTime().SetScale(paused ? 0.0f : _lastTimeScale);
  _onPause.Fire(paused);
}

}  // namespace Plinth
