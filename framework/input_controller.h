#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "framework/single_instance.h"

namespace Plinth {

// What is known of the current press of the primary pointer.
class IMouseData {
 public:
  virtual ~IMouseData() = default;
  // The press has been followed for at least one frame.
  [[nodiscard]] virtual bool IsTouching() const = 0;
  // Scaled and unscaled time (seconds) when the press began.
  [[nodiscard]] virtual float TouchTimeScaled() const = 0;
  [[nodiscard]] virtual float TouchTimeUnscaled() const = 0;
  // Length of the path travelled during the press, in pixels.
  [[nodiscard]] virtual float SummaryDragDistance() const = 0;
  [[nodiscard]] virtual engine::Vec2 SummaryDragDelta() const = 0;
  [[nodiscard]] virtual engine::Vec2 FrameDragDelta() const = 0;
  // Where the pointer is now (read from the engine at every call).
  [[nodiscard]] virtual engine::Vec2 Position() const = 0;
  // Where the pointer was at the last followed frame of the press.
  [[nodiscard]] virtual std::optional<engine::Vec2> PrevMousePos() const = 0;
  [[nodiscard]] virtual float TouchDurationScaled() const = 0;
  [[nodiscard]] virtual float TouchDurationUnscaled() const = 0;
};

// A value record of one press; copies never change once handed out.
class MouseData final : public IMouseData {
 public:
  // A record with the given start times, not touching, no previous position, nothing dragged.
  [[nodiscard]] static MouseData GetDefault(float touchTime, float touchTimeUnscaled);
  // GetDefault at the current scaled and unscaled time.
  [[nodiscard]] static MouseData GetDefaultFromUpdate();

  MouseData() = default;
  // The record that follows mouseData when the pointer is at mousePos.
  MouseData(const MouseData& mouseData, const engine::Vec2& mousePos);
  MouseData(const MouseData&) = default;
  MouseData& operator=(const MouseData&) = default;

  [[nodiscard]] bool IsTouching() const override { return _isTouching; }
  [[nodiscard]] float TouchTimeScaled() const override { return _touchTimeScaled; }
  [[nodiscard]] float TouchTimeUnscaled() const override { return _touchTimeUnscaled; }
  [[nodiscard]] float SummaryDragDistance() const override { return _summaryDragDistance; }
  [[nodiscard]] engine::Vec2 SummaryDragDelta() const override { return _summaryDragDelta; }
  [[nodiscard]] engine::Vec2 FrameDragDelta() const override { return _frameDragDelta; }
  [[nodiscard]] engine::Vec2 Position() const override;
  [[nodiscard]] std::optional<engine::Vec2> PrevMousePos() const override {
    return _previousFramePosition;
  }
  [[nodiscard]] float TouchDurationScaled() const override;
  [[nodiscard]] float TouchDurationUnscaled() const override;

 private:
  bool _isTouching = false;
  float _touchTimeScaled = 0.0f;
  float _touchTimeUnscaled = 0.0f;
  std::optional<engine::Vec2> _previousFramePosition;
  float _summaryDragDistance = 0.0f;
  engine::Vec2 _summaryDragDelta{0.0f};
  engine::Vec2 _frameDragDelta{0.0f};
};

class IInputController {
 public:
  virtual ~IInputController() = default;
  // A copy of the current record.
  [[nodiscard]] virtual Plinth::MouseData MouseData() const = 0;
  // Each hands out a copy of the record taken when it fires.
  virtual engine::Event<Plinth::MouseData>& OnMouseTouchedEvent() = 0;
  virtual engine::Event<Plinth::MouseData>& OnMouseHoldEvent() = 0;
  virtual engine::Event<Plinth::MouseData>& OnMouseReleasedEvent() = 0;
};

// The pointer service: follows the primary pointer once per frame and announces press, every
// held frame and release. It keeps its node alive across scene loads.
class InputController final : public engine::Component,
                              public IInputController,
                              public SingleInstance<InputController, IInputController> {
 public:
  [[nodiscard]] Plinth::MouseData MouseData() const override { return _mouseData; }
  engine::Event<Plinth::MouseData>& OnMouseTouchedEvent() override { return _onMouseTouched; }
  engine::Event<Plinth::MouseData>& OnMouseHoldEvent() override { return _onMouseHold; }
  engine::Event<Plinth::MouseData>& OnMouseReleasedEvent() override { return _onMouseReleased; }

  void Awake() override;
  void Update() override;

 private:
  // Ends the press in progress: announces its record and starts a fresh one.
  void Release();

  Plinth::MouseData _mouseData;
  engine::Event<Plinth::MouseData> _onMouseTouched;
  engine::Event<Plinth::MouseData> _onMouseHold;
  engine::Event<Plinth::MouseData> _onMouseReleased;
};

}  // namespace Plinth
