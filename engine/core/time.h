#pragma once

#include <cstdint>

namespace engine {

class World;

// The clock of one world. Scaled time stops at time scale 0; unscaled time
// always follows the frames. Inside a fixed step, Delta() is the fixed step.
class Time {
 public:
  static constexpr float kFixedDelta = 0.02f;
  static constexpr float kMaxDelta = 1.0f / 3.0f;

  // Seconds of scaled time since the world started (at the current frame or fixed step).
  [[nodiscard]] float Elapsed() const {
    return static_cast<float>(_inFixedStep ? _fixedElapsed : _elapsed);
  }
  [[nodiscard]] double ElapsedPrecise() const { return _inFixedStep ? _fixedElapsed : _elapsed; }
  // The frame's scaled clock, also inside a fixed step: delays are measured on it.
  [[nodiscard]] double FrameElapsedPrecise() const { return _elapsed; }
  // Scaled seconds of this frame (the fixed step inside a fixed step).
  [[nodiscard]] float Delta() const { return _inFixedStep ? _fixedDelta : _delta; }
  [[nodiscard]] float UnscaledElapsed() const { return static_cast<float>(_unscaledElapsed); }
  [[nodiscard]] double UnscaledElapsedPrecise() const { return _unscaledElapsed; }
  [[nodiscard]] float UnscaledDelta() const { return _unscaledDelta; }
  [[nodiscard]] float FixedDelta() const { return _fixedDelta; }
  [[nodiscard]] float FixedElapsed() const { return static_cast<float>(_fixedElapsed); }
  [[nodiscard]] bool InFixedStep() const { return _inFixedStep; }
  // Frames begun so far; the first Step is frame 1.
  [[nodiscard]] int64_t FrameCount() const { return _frameCount; }

  [[nodiscard]] float Scale() const { return _scale; }
  // Any value is taken as given; 0 stops scaled time, negative counts as 0.
  void SetScale(float scale) { _scale = scale; }

  // The frame rate the window loop aims for (headless steps ignore it).
  [[nodiscard]] int TargetFrameRate() const { return _targetFrameRate; }
  void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }

 private:
  friend class World;

  double _elapsed = 0.0;
  double _unscaledElapsed = 0.0;
  double _fixedElapsed = 0.0;
  double _fixedAccumulator = 0.0;
  float _delta = 0.0f;
  float _unscaledDelta = 0.0f;
  float _fixedDelta = kFixedDelta;
  float _scale = 1.0f;
  int64_t _frameCount = 0;
  int _targetFrameRate = -1;
  bool _inFixedStep = false;
};

}  // namespace engine
