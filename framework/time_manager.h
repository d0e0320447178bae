#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/single_instance.h"

namespace Plinth {

class ITimeManager {
 public:
  virtual ~ITimeManager() = default;

  // The last scale asked for through SetTimescale (or found at creation), paused or not.
  [[nodiscard]] virtual float LastTimeScale() const = 0;
  // The engine's time scale now (0 while paused).
  [[nodiscard]] virtual float Timescale() const = 0;
  // Takes effect at once when running, on resume when paused; always announced.
  virtual void SetTimescale(float value) = 0;
  [[nodiscard]] virtual bool IsPaused() const = 0;
  // Stops scaled time or restores the last scale; announced on every call, changed or not.
  virtual void SetIsPaused(bool paused) = 0;
  virtual engine::Event<bool>& OnPauseEvent() = 0;
  virtual engine::Event<float>& OnTimescaleChangedEvent() = 0;
};

// The game's time scale and pause, over the engine's time scale.
class TimeManager final : public engine::Component,
                          public ITimeManager,
                          public SingleInstance<TimeManager, ITimeManager> {
 public:
  [[nodiscard]] float LastTimeScale() const override { return _lastTimeScale; }
  [[nodiscard]] float Timescale() const override;
  void SetTimescale(float value) override;
  [[nodiscard]] bool IsPaused() const override { return _isPaused; }
  void SetIsPaused(bool paused) override;
  engine::Event<bool>& OnPauseEvent() override { return _onPause; }
  engine::Event<float>& OnTimescaleChangedEvent() override { return _onTimescaleChanged; }

  void Awake() override;

 private:
  bool _isPaused = false;
  float _lastTimeScale = 1.0f;
  engine::Event<bool> _onPause;
  engine::Event<float> _onTimescaleChanged;
};

}  // namespace Plinth
