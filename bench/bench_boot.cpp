// Booting the game as a player's launch does: the washer program started as a process,
// headless, timed from the start to the log line that the Game scene opened, and to its exit;
// with its peak memory. Set WASHER_BASELINE to another build's washer to boot both in turn in
// every iteration, so the ratios compare the two on the same machine under the same load:
//
//   cmake --build build-rel --target washer bench_boot
//   WASHER_BASELINE=/path/to/old/build-rel/bin/washer build-rel/bin/bench_boot
//
// Each program boots on a data folder of its own, made once, so every boot after the first
// opens stored progress as a returning player's does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Boot {
  double gameMs = -1.0;  // to "scene Game opened"; -1 when it never came
  double exitMs = 0.0;
  double peakMb = 0.0;
  bool ok = false;
};

std::filesystem::path DataFolder(const std::string& name) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("washer-bench-boot-" + name);
  std::filesystem::create_directories(folder);
  return folder;
}

// Runs one boot and reads its output as it comes, so the Game line is timed when written.
Boot Run(const std::string& program, const std::filesystem::path& data,
         const std::vector<std::string>& extra) {
  std::vector<std::string> args = {program, "--headless", "--frames",
                                   "5",     "--data-dir", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  Boot boot;
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return {};
  }
  std::string pending;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<size_t>(got));
    if (boot.gameMs < 0.0 && pending.find("scene Game opened") != std::string::npos) {
      boot.gameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    if (pending.size() > 256) pending.erase(0, pending.size() - 256);  // a line's tail is enough
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  boot.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  boot.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  boot.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && boot.gameMs >= 0.0;
  return boot;
}

void BootHeadless(benchmark::State& state, std::vector<std::string> extra) {
  const std::string ours = WASHER_PROGRAM;
  const char* baseline = std::getenv("WASHER_BASELINE");
  const std::filesystem::path oursData = DataFolder("ours");
  const std::filesystem::path baseData = DataFolder("baseline");
  // A first boot makes the stored files; what is measured is a returning launch.
  Run(ours, oursData, extra);
  if (baseline) Run(baseline, baseData, extra);
  Boot sum;
  Boot baseSum;
  for (auto _ : state) {
    Boot boot = Run(ours, oursData, extra);
    if (!boot.ok) {
      state.SkipWithError("washer did not reach the Game scene");
      return;
    }
    state.SetIterationTime(boot.gameMs / 1000.0);
    sum.gameMs += boot.gameMs;
    sum.exitMs += boot.exitMs;
    sum.peakMb = std::max(sum.peakMb, boot.peakMb);
    if (baseline) {
      Boot base = Run(baseline, baseData, extra);
      if (!base.ok) {
        state.SkipWithError("the baseline did not reach the Game scene");
        return;
      }
      baseSum.gameMs += base.gameMs;
      baseSum.exitMs += base.exitMs;
      baseSum.peakMb = std::max(baseSum.peakMb, base.peakMb);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_ms"] = sum.gameMs / n;
  state.counters["exit_ms"] = sum.exitMs / n;
  state.counters["peak_MB"] = sum.peakMb;
  if (baseline) {
    state.counters["base_game_ms"] = baseSum.gameMs / n;
    state.counters["base_exit_ms"] = baseSum.exitMs / n;
    state.counters["base_peak_MB"] = baseSum.peakMb;
    state.counters["game_ratio"] = sum.gameMs / baseSum.gameMs;
    state.counters["peak_ratio"] = sum.peakMb / baseSum.peakMb;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BootHeadless, to_game, std::vector<std::string>{})
    ->Name("BootHeadless/to_game")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BootHeadless, to_game_muted, std::vector<std::string>{"--mute"})
    ->Name("BootHeadless/to_game_muted")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
