#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class World;
struct RoutineState;

// Names one started routine; stays safe to use after the routine ended.
struct RoutineHandle {
  uint64_t id = 0;
  [[nodiscard]] bool IsNone() const { return id == 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// The return type of a routine body:
//   Routine Blink(Ref<Node> n) { n->SetActive(false); co_await Seconds(0.2f); ... }
// A Routine does nothing until a component starts it (Component::StartRoutine),
// or another routine awaits it (then it runs on the same component).
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : _handle(handle) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (_handle) _handle.destroy();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (_handle) _handle.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(_handle, {}); }

  // Awaiting a Routine starts it on the awaiting routine's component and
  // resumes the awaiter when it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<promise_type> awaiter);
  void await_resume() const noexcept {}

 private:
  Handle _handle;
};

// Resumes in the next frame's routine pass (after Update).
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle awaiter) const;
  void await_resume() const noexcept {}
};

// Resumes after the frame has been drawn.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle awaiter) const;
  void await_resume() const noexcept {}
};

// Resumes in the first routine pass, in a later frame, at which this many
// seconds of scaled time have passed (never while the time scale is 0).
struct Seconds {
  explicit Seconds(float duration) : seconds(duration) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle awaiter) const;
  void await_resume() const noexcept {}
};

// Resumes in the first routine pass, from the next frame on, at which the condition holds.
struct Until {
  explicit Until(std::function<bool()> holds) : condition(std::move(holds)) {}
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle awaiter);
  void await_resume() const noexcept {}
};

// Awaiting a handle waits until that routine ends (at once if it already has).
struct RoutineAwaiter {
  RoutineHandle handle;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle awaiter) const;
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle handle) {
  return {handle};
}

}  // namespace engine
