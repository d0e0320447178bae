#pragma once

#include <string>
#include <string_view>

namespace Plinth {

// The phases of boot, timed when asked for (--profile-boot): the process's start-up before
// the framework was loaded (as CPU time), then wall time to the command line, to InitScene's
// boot component, to the services made, to the services loaded, and to the first scene
// loaded. When that scene has loaded, one line with every phase is logged. Off, marks cost
// nothing but a flag test.
class BootProfile {
 public:
  // Starts profiling; the command line is read now.
  static void Enable();
  [[nodiscard]] static bool Enabled();
  // Ends the phase of this name now, after so many frames.
  static void Mark(std::string_view phase, long frames = 0);
  // The first scene after InitScene finished loading (or failed to): logs the line, once.
  static void FirstSceneEnded(std::string_view scene, std::string_view result);
  // The line logged, or empty before the first scene.
  [[nodiscard]] static std::string Line();
  // Test-only: turns profiling off and forgets the phases, so one process can profile again
  // (the next phase then runs from this call).
  static void ResetForTests();
};

}  // namespace Plinth
