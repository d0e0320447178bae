#pragma once

#include <functional>

#include "engine/core/routine.h"

namespace engine {

class Component;
class World;

enum class RoutineWait { None, NextFrame, EndOfFrame, Seconds, Until, Routine };

// The scheduler's record of one started routine (internal to the core).
struct RoutineState {
  World* world = nullptr;
  Routine::Handle coroutine;
  Component* owner = nullptr;  // stays valid: routines stop before their owner is freed
  uint64_t id = 0;
  RoutineWait wait = RoutineWait::None;
  int64_t waitFrame = 0;
  bool waitedInEndOfFramePass = false;
  double until = 0.0;
  std::function<bool()> condition;
  RoutineHandle awaited;
  bool awaitsNested = false;  // awaited was started by awaiting a Routine: it is part of this one
  bool running = false;
  bool stopRequested = false;

  [[nodiscard]] bool Alive() const { return static_cast<bool>(coroutine); }
  void Wait(RoutineWait kind);
};

}  // namespace engine
