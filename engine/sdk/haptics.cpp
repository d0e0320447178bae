/*
 * Plays a pulse by clamping its strength and length, looking up the wanted controller and asking
 * SDL to rumble it; in a browser build, a pulse no controller took goes to the page's vibration
 * call instead. Play turns a kind into a pattern and goes through Pulse, which records what it was
 * asked for whether or not it was delivered. A separate count keeps the total when old entries are
 * dropped.
 */
#include "engine/sdk/haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

struct Record {
  std::vector<HapticPulse> pulses;
  size_t count = 0;
};

Record& TheRecord() {
  static Record record;
  return record;
}

// The n-th connected game controller, opened if nobody has yet (it then stays
// open until SDL's controller subsystem shuts down), or nullptr.
SDL_GameController* FindController(int controller) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return nullptr;
  // Both -1 and 0 mean the first controller.
  const int wanted = std::max(controller, 0);
  int seen = 0;
  const int devices = SDL_NumJoysticks();
  for (int device = 0; device < devices; ++device) {
    if (!SDL_IsGameController(device)) continue;
    // Only game controllers are counted, not plain joysticks: with a joystick at device 0 and pads
    // at 1 and 2, wanted 1 gives device 2.
    if (seen++ != wanted) continue;
    // A pad that is already open is reused, since SDL counts each open and nothing here closes
    // one.
    if (SDL_GameController* open =
            SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(device))) {
      return open;
    }
    return SDL_GameControllerOpen(device);
  }
  return nullptr;
}

Uint16 MotorLevel(float strength) {
  return static_cast<Uint16>(std::lround(strength * 0xFFFF));
}

float Clamp(float value, float high) {
  // std::clamp would pass NaN through, and lround has no defined result for it.
  return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, high);
}

}  // namespace

HapticPattern PatternOf(HapticKind kind) {
  switch (kind) {
    case HapticKind::None:
      return {0.0f, 0.0f};
    case HapticKind::Selection:
      return {0.30f, 0.020f};
    case HapticKind::Success:
      return {0.60f, 0.120f};
    case HapticKind::Warning:
      return {0.75f, 0.160f};
    case HapticKind::Failure:
      return {0.90f, 0.250f};
    case HapticKind::LightImpact:
      return {0.40f, 0.040f};
    case HapticKind::MediumImpact:
      return {0.65f, 0.060f};
    case HapticKind::HeavyImpact:
      return {1.00f, 0.090f};
    case HapticKind::SoftImpact:
      return {0.25f, 0.080f};
  }
  return {0.0f, 0.0f};
}

bool Haptics::Pulse(float strength, float seconds, int controller) {
  HapticPulse pulse{Clamp(strength, 1.0f), Clamp(seconds, kMaxPulseSeconds), controller, false};
  // A pulse clamped to nothing skips the devices but is still recorded, as undelivered.
  if (pulse.strength > 0.0f && pulse.seconds > 0.0f) {
    if (SDL_GameController* pad = FindController(controller)) {
      auto milliseconds = static_cast<Uint32>(std::lround(pulse.seconds * 1000.0f));
      Uint16 level = MotorLevel(pulse.strength);
      pulse.delivered = SDL_GameControllerRumble(pad, level, level, milliseconds) == 0;
    }
#ifdef __EMSCRIPTEN__
    // In a phone's browser the pulse is the phone's own vibration where the page may use it
    // (the Vibration API has no strength: only the length). Not a controller's delivery.
    if (!pulse.delivered) {
      const int milliseconds = static_cast<int>(std::lround(pulse.seconds * 1000.0f));
      EM_ASM(
          {
            if (typeof navigator == 'object' && navigator.vibrate) navigator.vibrate($0);
          },
          milliseconds);
    }
#endif
  }
  Record& record = TheRecord();
  // Dropping 1024 of 4096 at once spares a shift on each later pulse; count is not reduced.
  if (record.pulses.size() >= kRecordLimit) {
    record.pulses.erase(record.pulses.begin(), record.pulses.begin() + kRecordLimit / 4);
  }
  record.pulses.push_back(pulse);
  ++record.count;
  return pulse.delivered;
}

bool Haptics::Play(HapticKind kind, int controller) {
  if (kind == HapticKind::None) return false;
  HapticPattern pattern = PatternOf(kind);
  return Pulse(pattern.strength, pattern.seconds, controller);
}

bool Haptics::ControllerConnected(int controller) {
  return FindController(controller) != nullptr;
}

const std::vector<HapticPulse>& Haptics::Pulses() {
  return TheRecord().pulses;
}

size_t Haptics::PulseCount() {
  return TheRecord().count;
}

void Haptics::ClearRecord() {
  TheRecord().pulses.clear();
  TheRecord().count = 0;
}

}  // namespace engine
