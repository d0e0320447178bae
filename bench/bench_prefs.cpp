// Preferences write latency as the player feels it: volume sliders and progress write through
// on every change. The SQLite store next to the simplest durable alternative, rewriting a small
// JSON file (write a temporary file, fsync, rename) on every change.
//
// Files go to $WASHER_BENCH_DIR, else to a folder under the current directory: the point is a
// real disk, where fsync costs what it costs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name) {
    const char* root = std::getenv("WASHER_BENCH_DIR");
    _path = (root && *root ? fs::path(root) : fs::current_path() / "bench_prefs_data") / name;
    fs::remove_all(_path);
    fs::create_directories(_path);
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(_path, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  [[nodiscard]] fs::path operator/(const std::string& name) const { return _path / name; }

 private:
  fs::path _path;
};

// Times each call of `write(i)` on its own and reports the median, the 99th and the 99.9th
// percentile and the slowest (the frame budget is about the slowest: a write that waits for the
// disk, as a WAL checkpoint does, drops a frame).
// How writes follow one another: `gap` from one write's start to the next (none: back to back),
// and after every `run` writes a `pause` (none when `run` is 0).
struct Pacing {
  std::chrono::microseconds gap{0};
  int64_t run = 0;
  std::chrono::milliseconds pause{0};
};

template <typename Write>
void MeasureEachWrite(benchmark::State& state, Write&& write, Pacing pacing = {}) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  int64_t i = 0;
  auto next = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (pacing.run > 0 && i > 0 && i % pacing.run == 0) next += pacing.pause;
    if (pacing.gap.count() > 0 || pacing.run > 0) {
      next += pacing.gap;
      std::this_thread::sleep_until(next);
    }
    const auto start = std::chrono::steady_clock::now();
    write(i++);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto percentile = [&](double p) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(p * micros.size()))];
  };
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["p999_us"] = percentile(0.999);
  state.counters["max_us"] = micros.back();
}

template <typename Write>
void MeasureSqlite(benchmark::State& state, Write&& write, Pacing pacing = {}) {
  BenchFolder folder("sqlite");
  engine::PrefsOpenResult result = engine::SqlitePrefsStore::Open(folder / "prefs.sqlite3");
  if (result.outcome != engine::PrefsOpenOutcome::Opened) {
    state.SkipWithError(result.error.c_str());
    return;
  }
  // The game's few other keys are there too, as in a real save.
  result.store->SetFloat("MasterVolume", 1.0f);
  result.store->SetInt("LevelNumber", 3);
  result.store->SetInt("PrefabIndex", 2);
  MeasureEachWrite(
      state, [&](int64_t i) { write(*result.store, i); }, pacing);
}

void BM_SqliteSetInt(benchmark::State& state) {
  MeasureSqlite(state, [](engine::PrefsStore& store, int64_t i) {
    store.SetInt("GemsCount", static_cast<int32_t>(i));
  });
}

void BM_SqliteSetFloat(benchmark::State& state) {
  MeasureSqlite(state, [](engine::PrefsStore& store, int64_t i) {
    store.SetFloat("MusicVolume", static_cast<float>(i % 1000) * 0.001f);
  });
}

// Writes half a millisecond apart that never pause (2000 a second, far more than the game's
// one a frame), so 100,000 writes take a minute: the gaps are too short for the WAL to start
// over in, so it grows all the while, and no write waits for it.
void BM_SqliteSetFloatPaced(benchmark::State& state) {
  MeasureSqlite(
      state,
      [](engine::PrefsStore& store, int64_t i) {
        store.SetFloat("MusicVolume", static_cast<float>(i % 1000) * 0.001f);
      },
      Pacing{std::chrono::microseconds(500)});
}

// Writes as the game makes them, sped up: a slider dragged for 1000 writes, half a millisecond
// apart, then let go for 200 ms, over and over (100,000 writes in about 70 s). The store's
// thread checkpoints during the drag and starts the WAL over in the pause.
void BM_SqliteSetFloatDrags(benchmark::State& state) {
  MeasureSqlite(
      state,
      [](engine::PrefsStore& store, int64_t i) {
        store.SetFloat("MusicVolume", static_cast<float>(i % 1000) * 0.001f);
      },
      Pacing{std::chrono::microseconds(500), 1000, std::chrono::milliseconds(200)});
}

// A checked value: the value, its digest and its key index in one transaction.
void BM_SqliteWriteBatch(benchmark::State& state) {
  MeasureSqlite(state, [](engine::PrefsStore& store, int64_t i) {
    const engine::PrefsWrite writes[] = {
        engine::PrefsWrite::Int("GemsCount", static_cast<int32_t>(i)),
        engine::PrefsWrite::String("GemsCount_encryption_check",
                                   "0123456789abcdef0123456789abcdef"),
        engine::PrefsWrite::Int("GemsCount_used_key", static_cast<int32_t>(i % 10))};
    store.WriteBatch(writes);
  });
}

// The same measurement of a store that never touches the disk: what the machine itself adds
// (preemption, page faults) to the figures above.
void BM_MemorySetInt(benchmark::State& state) {
  engine::MemoryPrefsStore store;
  MeasureEachWrite(state, [&](int64_t i) { store.SetInt("GemsCount", static_cast<int32_t>(i)); });
}

bool WriteFileDurably(const fs::path& path, const std::string& text) {
  const fs::path temporary = fs::path(path) += ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

void BM_JsonFileRewrite(benchmark::State& state) {
  BenchFolder folder("json");
  const fs::path path = folder / "prefs.json";
  nlohmann::json prefs = {{"MasterVolume", 1.0},
                          {"MusicVolume", 0.8},
                          {"LevelNumber", 3},
                          {"GemsCount", 0},
                          {"PrefabIndex", 2}};
  bool failed = false;
  MeasureEachWrite(state, [&](int64_t i) {
    prefs["GemsCount"] = i;
    failed = !WriteFileDurably(path, prefs.dump()) || failed;
  });
  if (failed) state.SkipWithError("cannot write the JSON file");
}

BENCHMARK(BM_SqliteSetInt)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSetFloat)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSetFloatPaced)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSetFloatDrags)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteWriteBatch)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemorySetInt)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonFileRewrite)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
