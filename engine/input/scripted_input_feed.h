#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/input_feed.h"

namespace engine {

// Input from a list of frame-numbered changes, for tests and replays. Frames
// count the feed's own BeginFrame calls: the first frame it is stepped is
// frame 1. Changes for one frame apply in the order they were added, so a
// press and a release added for the same frame make a tap within that frame.
class ScriptedInputFeed final : public InputFeed {
 public:
  struct Entry {
    int64_t frame = 0;
    InputAction action;
  };

  ScriptedInputFeed() = default;
  explicit ScriptedInputFeed(std::vector<Entry> entries);

  void BeginFrame() override;

  // Each adds one change for a frame that has not begun yet and returns the feed.
  ScriptedInputFeed& Press(int64_t frame, const Vec2& position, int button = 0);
  // Releases where the pointer is.
  ScriptedInputFeed& Release(int64_t frame, int button = 0);
  ScriptedInputFeed& Release(int64_t frame, const Vec2& position, int button = 0);
  ScriptedInputFeed& MoveTo(int64_t frame, const Vec2& position);
  // Press on frame, release heldFrames later (0: within the same frame).
  ScriptedInputFeed& Tap(int64_t frame, const Vec2& position, int heldFrames = 1);
  ScriptedInputFeed& KeyPress(int64_t frame, Key key);
  ScriptedInputFeed& KeyRelease(int64_t frame, Key key);
  ScriptedInputFeed& TouchDown(int64_t frame, int64_t fingerId, const Vec2& position);
  ScriptedInputFeed& TouchMove(int64_t frame, int64_t fingerId, const Vec2& position);
  ScriptedInputFeed& TouchUp(int64_t frame, int64_t fingerId, const Vec2& position);
  ScriptedInputFeed& Add(int64_t frame, const InputAction& action);

  // Frames begun so far.
  [[nodiscard]] int64_t Frame() const { return _frame; }
  // Every change has been applied.
  [[nodiscard]] bool Finished() const { return _next >= _entries.size(); }
  // Changes held: every one still to come, and no more than as many already applied.
  [[nodiscard]] size_t Stored() const { return _entries.size(); }

 private:
  static constexpr size_t kDropAppliedFrom = 256;

  std::vector<Entry> _entries;  // sorted by frame, stable
  size_t _next = 0;
  int64_t _frame = 0;
};

}  // namespace engine
