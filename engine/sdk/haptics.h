#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// The pulse kinds of our haptics library; a haptics client translates its
// own kinds into these.
enum class HapticKind {
  None,  // no pulse
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  SoftImpact,
};

// How one pulse feels: motor strength 0..1 and length in seconds.
struct HapticPattern {
  float strength = 0.0f;
  float seconds = 0.0f;
  bool operator==(const HapticPattern&) const = default;
};

// The pattern of each kind: selection and light impacts short and faint,
// heavier impacts and notifications longer and stronger, a soft impact long
// and gentle. No two kinds feel the same; None is zero.
[[nodiscard]] HapticPattern PatternOf(HapticKind kind);

// One pulse asked of the library.
struct HapticPulse {
  float strength = 0.0f;   // as played: clamped to 0..1
  float seconds = 0.0f;    // as played: clamped to 0..kMaxPulseSeconds
  int controller = -1;     // which controller was asked for (-1: the first one)
  bool delivered = false;  // a game controller took the rumble
};

// Haptic pulses on a connected game controller, through SDL's rumble. The
// library never starts SDL itself: controllers count only once the window has
// brought up SDL's game-controller subsystem. Without a controller a pulse
// does nothing, but every pulse is recorded for tests. Main thread only.
class Haptics {
 public:
  static constexpr int kFirstController = -1;
  static constexpr float kMaxPulseSeconds = 10.0f;
  // The record keeps this many of the latest pulses.
  static constexpr size_t kRecordLimit = 4096;

  // One pulse on the n-th connected game controller (the first for -1).
  // True when a controller took it.
  static bool Pulse(float strength, float seconds, int controller = kFirstController);
  // The pattern of a kind; None plays nothing and records nothing.
  static bool Play(HapticKind kind, int controller = kFirstController);

  // Whether that controller is connected now.
  [[nodiscard]] static bool ControllerConnected(int controller = kFirstController);

  // Pulses recorded since the last ClearRecord, oldest first.
  [[nodiscard]] static const std::vector<HapticPulse>& Pulses();
  // Every pulse since the last ClearRecord, also those that no longer fit the record.
  [[nodiscard]] static size_t PulseCount();
  static void ClearRecord();
};

}  // namespace engine
