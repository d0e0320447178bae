/*
 * Times boot as a chain of phases that share one Profile, created while the library loads. Enable
 * switches recording on, Mark closes one phase and so opens the next, and FirstSceneEnded closes
 * the last one, logs the line and ends the recording. Nothing here takes a lock, so calls must not
 * overlap across threads.
 */
#include "framework/boot_profile.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "engine/core/log.h"

namespace Plinth {
namespace {

using Clock = std::chrono::steady_clock;

// 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms. A failed clock read counts as 0.
double ProcessCpuMilliseconds() {
  timespec cpu{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0) return 0.0;
  return static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
}

struct Phase {
  std::string name;
  double milliseconds = 0.0;
  long frames = 0;
};

struct Profile {
  // Taken while the framework library is loaded, before main: what ran before it is the
  // loader's and the other libraries' start-up, known only as CPU time.
  Clock::time_point loaded = Clock::now();
  double startupCpu = ProcessCpuMilliseconds();
  // Must stay declared after loaded: members are initialised in declaration order and this one
  // copies it.
  Clock::time_point last = loaded;
  std::vector<Phase> phases;
  std::string line;
  bool enabled = false;
  bool done = false;
};

Profile& TheProfile() {
  static Profile profile;
  return profile;
}

// Made at load time, so the start-up phase ends there.
[[maybe_unused]] const Profile& kLoadedAt = TheProfile();

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

void BootProfile::Enable() {
  Profile& profile = TheProfile();
  if (profile.enabled) return;
  // Set before Mark, which returns at once while profiling is off.
  profile.enabled = true;
  Mark("command line");
}

bool BootProfile::Enabled() {
  return TheProfile().enabled;
}

void BootProfile::Mark(std::string_view phase, long frames) {
  Profile& profile = TheProfile();
  if (!profile.enabled || profile.done) return;
  const Clock::time_point now = Clock::now();
  profile.phases.push_back({std::string(phase), MillisecondsBetween(profile.last, now), frames});
  profile.last = now;
}

void BootProfile::FirstSceneEnded(std::string_view scene, std::string_view result) {
  Profile& profile = TheProfile();
  if (!profile.enabled || profile.done) return;
  // Must come before done is set, or Mark would drop this phase. It also moves last to now, so
  // total is start-up plus the phases: 40 ms with phases of 10 and 50 ms gives 100.
  Mark(result == "Success" ? std::string(scene) : fmt::format("{} ({})", scene, result));
  profile.done = true;
  const double total = profile.startupCpu + MillisecondsBetween(profile.loaded, profile.last);
  std::string line = fmt::format("Boot profile: {} after {:.1f} ms: start-up {:.1f} ms (cpu)",
                                 scene, total, profile.startupCpu);
  for (const Phase& phase : profile.phases) {
    line += fmt::format(", {} {:.1f} ms", phase.name, phase.milliseconds);
    if (phase.frames > 0) line += fmt::format(" ({} frames)", phase.frames);
  }
  profile.line = line;
  engine::Log::Info(line);
}

std::string BootProfile::Line() {
  return TheProfile().line;
}

// Keeps loaded and startupCpu, so a later total still counts from the library's load.
void BootProfile::ResetForTests() {
  Profile& profile = TheProfile();
  profile.phases.clear();
  profile.line.clear();
  profile.enabled = false;
  profile.done = false;
  profile.last = Clock::now();
}

}  // namespace Plinth
