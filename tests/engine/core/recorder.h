#pragma once

// Shared helpers for the core tests: one call log that components and world
// systems write into, so a test can compare the whole order of a frame.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine::test {

// Lines such as "a.Awake" or "[Draw]", in the order they happened.
class CallLog {
 public:
  void Add(std::string line) { _lines.push_back(std::move(line)); }
  // Everything logged since the last Take.
  std::vector<std::string> Take() { return std::exchange(_lines, {}); }
  [[nodiscard]] const std::vector<std::string>& Lines() const { return _lines; }

 private:
  std::vector<std::string> _lines;
};

enum class Callback {
  Awake,
  OnEnable,
  Start,
  FixedUpdate,
  Update,
  LateUpdate,
  OnDisable,
  OnDestroy,
  kCount
};

inline const char* CallbackName(Callback callback) {
  switch (callback) {
    case Callback::Awake:
      return "Awake";
    case Callback::OnEnable:
      return "OnEnable";
    case Callback::Start:
      return "Start";
    case Callback::FixedUpdate:
      return "FixedUpdate";
    case Callback::Update:
      return "Update";
    case Callback::LateUpdate:
      return "LateUpdate";
    case Callback::OnDisable:
      return "OnDisable";
    case Callback::OnDestroy:
      return "OnDestroy";
    case Callback::kCount:
      break;
  }
  return "?";
}

// Logs "<name>.<Callback>" for every lifecycle call; a test can hang an
// action on any callback (it runs after the line is logged).
class Recorder : public Component {
 public:
  Recorder(CallLog& log, std::string name) : _log(log), _name(std::move(name)) {}

  [[nodiscard]] const std::string& Name() const { return _name; }
  // Which callbacks are logged (all by default); the per-step ones are noisy in long tests.
  void Mute(Callback callback) { _muted[Index(callback)] = true; }
  void On(Callback callback, std::function<void()> action) {
    _actions[Index(callback)] = std::move(action);
  }

  void Awake() override { Call(Callback::Awake); }
  void OnEnable() override { Call(Callback::OnEnable); }
  void Start() override { Call(Callback::Start); }
  void FixedUpdate() override { Call(Callback::FixedUpdate); }
  void Update() override { Call(Callback::Update); }
  void LateUpdate() override { Call(Callback::LateUpdate); }
  void OnDisable() override { Call(Callback::OnDisable); }
  void OnDestroy() override { Call(Callback::OnDestroy); }

 private:
  static size_t Index(Callback callback) { return static_cast<size_t>(callback); }

  void Call(Callback callback) {
    if (!_muted[Index(callback)]) _log.Add(_name + "." + CallbackName(callback));
    // Copied: the action may replace itself or destroy this component.
    if (std::function<void()> action = _actions[Index(callback)]) action();
  }

  CallLog& _log;
  std::string _name;
  std::array<bool, static_cast<size_t>(Callback::kCount)> _muted{};
  std::array<std::function<void()>, static_cast<size_t>(Callback::kCount)> _actions;
};

inline const char* PhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::FrameStart:
      return "[FrameStart]";
    case FramePhase::Input:
      return "[Input]";
    case FramePhase::FixedTweens:
      return "[FixedTweens]";
    case FramePhase::Physics:
      return "[Physics]";
    case FramePhase::Tweens:
      return "[Tweens]";
    case FramePhase::LateTweens:
      return "[LateTweens]";
    case FramePhase::Draw:
      return "[Draw]";
  }
  return "[?]";
}

// A world system that logs every phase it is given. Point it at a log after GetSystem.
class PhaseRecorder : public WorldSystem {
 public:
  explicit PhaseRecorder(World& world) : WorldSystem(world) {}
  void SetLog(CallLog* log) { _log = log; }
  void OnPhase(FramePhase phase) override {
    if (_log) _log->Add(PhaseName(phase));
  }

 private:
  CallLog* _log = nullptr;
};

}  // namespace engine::test
