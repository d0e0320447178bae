#pragma once

#include <filesystem>
#include <functional>

#include "engine/core/result.h"

namespace engine {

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

// Runs the real-time loop: events, World::Step with the frame's time (the
// GL backend draws in its Draw phase, into the window's frame: the world's
// viewport is the frame's size), then the buffer swap. The frame time
// is measured; vsync or the world's target frame rate paces the loop.
Result<void> RunLoop(World& world, Window& window, const LoopOptions& options);

}  // namespace engine
