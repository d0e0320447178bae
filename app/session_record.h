#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/attempt_watcher.h"
#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/input/scripted_input_feed.h"

namespace engine {
class InputFeed;
class World;
}  // namespace engine

namespace washer {

// A played session as a file: everything that makes a run of the game come out the same
// again at the fixed frame step. JSON:
//   { "format": "washer-session", "version": 1, "step": 1/60, "seed": 1,
//     "level": "" or the level file played instead of the list,
//     "progress": { "LevelNumber": 1, "GemsCount": 0, "PrefabIndex": 0 },
//     "viewport": [[frame, width, height], ...],
//     "input": [[frame, "press", button, x, y], [frame, "key-press", "Space"], ...],
//     "frames": N, "attempts": [ {...}, ... ], "machine": [x, y] }
// Frames count World::Step calls from the first, which is frame 1. "attempts" and
// "machine" (the machine's last position, exact as hex floats) are what the run came to;
// a replay checks itself against them, and a session without either cannot match. Numbers are
// bounded as the command line bounds them: "frames" as --frames, each viewport's size as
// --window's, progress values to 32 bits.
struct SessionRecord {
  struct Viewport {
    int64_t frame = 1;
    int width = 0;
    int height = 0;
  };

  unsigned seed = 1;
  std::string level;
  int32_t levelNumber = 1;
  int32_t gemsCount = 0;
  int32_t prefabIndex = 0;
  std::vector<Viewport> viewports;
  std::vector<engine::ScriptedInputFeed::Entry> input;
  int64_t frames = 0;
  std::vector<AttemptResult> attempts;
  bool hasAttempts = false;  // the file said what the attempts came to (read sessions only)
  bool hasMachine = false;
  engine::Vec2 machine{0.0f};
};

// One attempt as the session file and the replay's result write it.
nlohmann::json AttemptJson(const AttemptResult& result);

// Reads a session file; a missing file or one that is not a session names the file and,
// for malformed JSON, the line and column, for bad content the JSON pointer.
engine::Result<SessionRecord> ReadSession(const std::filesystem::path& path);
// Writes it whole (to a temporary file first, so a crash never leaves half a record).
engine::Result<void> WriteSession(const SessionRecord& record, const std::filesystem::path& path);

// Takes the stored progress (level number, gems, level index) from the current store.
void TakeProgress(SessionRecord& record);
// Starts a memory store holding the recorded progress, so a replay changes no saved game.
void InstallProgress(const SessionRecord& record);

// Records every change `feed` applies, and the drawing size whenever it changes.
class SessionRecorder {
 public:
  SessionRecorder(SessionRecord& record, engine::InputFeed& feed);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Call after every World::Step: notes the frame, the viewport and an attempt that ended.
  void AfterStep(engine::World& world, const std::optional<AttemptResult>& ended);
  // Notes the machine's last position; call when the session ends.
  void Finish(engine::World& world);

 private:
  SessionRecord& _record;
  engine::InputFeed& _feed;
};

// The machine's position now (false when there is no machine).
bool MachinePosition(engine::World& world, engine::Vec2& position);

}  // namespace washer
