/*
 * Suspends routines by recording in their RoutineState what they wait for. An awaiter calls Wait
 * first, which stamps the kind and the frame, then adds its own detail, such as a deadline, a
 * condition or an awaited handle. Where await_suspend returns bool, true leaves the routine
 * suspended and false lets it carry on at once.
 */
#include "engine/core/routine.h"

#include <fmt/format.h>

#include <exception>

#include "engine/core/detail/routine_state.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Logs and swallows the exception, so the coroutine goes on to its final suspend and the failure
// does not reach whoever resumed it.
void Routine::promise_type::unhandled_exception() {
  std::string node = state && state->owner ? state->owner->GetNode().Name() : std::string("?");
  try {
    throw;
  } catch (const std::exception& error) {
    Log::Error(fmt::format("Routine on node \"{}\" failed: {}", node, error.what()));
  } catch (...) {
    Log::Error(fmt::format("Routine on node \"{}\" failed: unknown exception", node));
  }
}

void RoutineState::Wait(RoutineWait kind) {
  wait = kind;
  awaitsNested = false;
  waitFrame = world->GetTime().FrameCount();
  waitedInEndOfFramePass = world->_inEndOfFramePass;
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> awaiter) {
  RoutineState* parent = awaiter.promise().state;
  World& world = *parent->world;
  // A stopped routine must not run on: suspending hands it back to the scheduler to end.
  if (parent->stopRequested) return true;
  RoutineHandle child = world.StartRoutineState(*parent->owner, Release());
  if (parent->stopRequested) return true;            // the child's first steps stopped its parent
  if (!world.IsRoutineRunning(child)) return false;  // ended (or never began): carry on at once
  // Wait clears awaitsNested, so the flag has to be set after it. RoutineAwaiter leaves it false,
  // since it did not start the routine it waits for.
  parent->Wait(RoutineWait::Routine);
  parent->awaited = child;
  parent->awaitsNested = true;
  return true;
}

void NextFrame::await_suspend(Routine::Handle awaiter) const {
  awaiter.promise().state->Wait(RoutineWait::NextFrame);
}

void EndOfFrame::await_suspend(Routine::Handle awaiter) const {
  awaiter.promise().state->Wait(RoutineWait::EndOfFrame);
}

void Seconds::await_suspend(Routine::Handle awaiter) const {
  RoutineState* state = awaiter.promise().state;
  state->Wait(RoutineWait::Seconds);
  // With FrameElapsedPrecise at 10.0 and seconds at 0.5, until becomes 10.5.
  state->until = state->world->GetTime().FrameElapsedPrecise() + static_cast<double>(seconds);
}

void Until::await_suspend(Routine::Handle awaiter) {
  RoutineState* state = awaiter.promise().state;
  state->Wait(RoutineWait::Until);
  state->condition = std::move(condition);
}

bool RoutineAwaiter::await_suspend(Routine::Handle awaiter) const {
  RoutineState* state = awaiter.promise().state;
  if (state->stopRequested) return true;
  if (!state->world->IsRoutineRunning(handle)) return false;
  state->Wait(RoutineWait::Routine);
  state->awaited = handle;
  return true;
}

}  // namespace engine
