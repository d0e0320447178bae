#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/result.h"

namespace engine {

class RenderSystem;
class Window;
class World;

struct LoopOptions {
  int frames = 0;                    // stop after this many frames; 0 runs until the window closes
  bool fixedStep = false;            // steps of exactly 1/60 s instead of the measured frame time
  std::filesystem::path screenshot;  // the frame (not the bars), written after the last frame
  bool paced = false;                // with fixedStep: still held to real time (a recorded session)
  std::function<void()> afterStep;   // called after every World::Step
  std::filesystem::path windowScreenshot;  // the whole window, bars included, likewise
};

// The real-time loop one frame at a time: events, World::Step with the frame's time (the GL
// backend draws in its Draw phase, into the window's frame: the world's viewport is the
// frame's size), then the buffer swap. The frame time is measured; vsync or the world's target
// frame rate paces the loop. RunLoop drives it with a plain loop; in the browser the page's
// animation frames drive it (RunInBrowser).
class FrameLoop {
 public:
  FrameLoop(World& world, Window& window, LoopOptions options);

  // Runs one frame; false once the loop is over: the window was closed, the frame count was
  // reached, or a screenshot could not be written (Outcome() then says why).
  bool Frame();
  [[nodiscard]] const Result<void>& Outcome() const { return _outcome; }

  // The application pauses (as when the window loses its focus) and the time until Resume is
  // not stepped: a page hidden for a minute is not a minute of play when it shows again.
  void Pause();
  void Resume();

  [[nodiscard]] Window& GetWindow() const { return _window; }

 private:
  World& _world;
  Window& _window;
  LoopOptions _options;
  RenderSystem& _render;
  double _ticksPerSecond;
  uint64_t _last;
  int _frame = 1;
  Result<void> _outcome{};
};

// Runs the loop until it is over, on the caller's stack.
Result<void> RunLoop(World& world, Window& window, const LoopOptions& options);

// What the browser's frame callback drives: the session owns everything its frames touch
// (window, world, input feed, recorder), on the heap, since the browser calls every frame from
// its own stack long after the call that started the loop has returned.
class LoopSession {
 public:
  virtual ~LoopSession() = default;
  virtual FrameLoop& Loop() = 0;
  // Called once, after the last frame, with the loop's outcome; the session goes right after.
  virtual void Finish(const Result<void>& outcome) = 0;
};

#ifdef __EMSCRIPTEN__
// Hands the session to the browser and returns at once: a frame per animation frame, the swap
// interval set once that loop exists, and the loop paused while the page is hidden.
void RunInBrowser(std::unique_ptr<LoopSession> session);
#endif

}  // namespace engine
