#include "engine/input/scripted_input_feed.h"

#include <algorithm>

#include "engine/core/check.h"

namespace engine {

ScriptedInputFeed::ScriptedInputFeed(std::vector<Entry> entries) : _entries(std::move(entries)) {
  std::stable_sort(_entries.begin(), _entries.end(),
                   [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
}

void ScriptedInputFeed::BeginFrame() {
  ++_frame;
  StartFrame();
  // Entries for frames already past (added too late) are skipped, not replayed out of time.
  while (_next < _entries.size() && _entries[_next].frame <= _frame) {
    if (_entries[_next].frame == _frame) Apply(_entries[_next].action);
    ++_next;
  }
  // A feed added to as it plays (the autoplay bot's, for hours) drops what it has applied once
  // that is most of what it holds, so it keeps no more than twice what is still to come.
  if (_next >= kDropAppliedFrom && 2 * _next >= _entries.size()) {
    _entries.erase(_entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(_next));
    _next = 0;
  }
}

ScriptedInputFeed& ScriptedInputFeed::Add(int64_t frame, const InputAction& action) {
  // Without checks it is not lost: it happens in the next frame instead.
  if (!ENGINE_CHECK(frame > _frame, "scripted input added for a frame that has already begun"))
    frame = _frame + 1;
  auto at = std::upper_bound(_entries.begin() + static_cast<std::ptrdiff_t>(_next), _entries.end(),
                             frame, [](int64_t f, const Entry& entry) { return f < entry.frame; });
  _entries.insert(at, Entry{frame, action});
  return *this;
}

ScriptedInputFeed& ScriptedInputFeed::Press(int64_t frame, const Vec2& position, int button) {
  return Add(frame, {InputAction::Kind::Press, button, position, true});
}

ScriptedInputFeed& ScriptedInputFeed::Release(int64_t frame, int button) {
  return Add(frame, {InputAction::Kind::Release, button, Vec2(0.0f), false});
}

ScriptedInputFeed& ScriptedInputFeed::Release(int64_t frame, const Vec2& position, int button) {
  return Add(frame, {InputAction::Kind::Release, button, position, true});
}

ScriptedInputFeed& ScriptedInputFeed::MoveTo(int64_t frame, const Vec2& position) {
  return Add(frame, {InputAction::Kind::Move, 0, position, true});
}

ScriptedInputFeed& ScriptedInputFeed::Tap(int64_t frame, const Vec2& position, int heldFrames) {
  Press(frame, position);
  return Release(frame + std::max(heldFrames, 0));
}

ScriptedInputFeed& ScriptedInputFeed::KeyPress(int64_t frame, Key key) {
  return Add(frame, {InputAction::Kind::KeyPress, static_cast<int64_t>(key), Vec2(0.0f), false});
}

ScriptedInputFeed& ScriptedInputFeed::KeyRelease(int64_t frame, Key key) {
  return Add(frame, {InputAction::Kind::KeyRelease, static_cast<int64_t>(key), Vec2(0.0f), false});
}

ScriptedInputFeed& ScriptedInputFeed::TouchDown(int64_t frame, int64_t fingerId,
                                                const Vec2& position) {
  return Add(frame, {InputAction::Kind::TouchDown, fingerId, position, true});
}

ScriptedInputFeed& ScriptedInputFeed::TouchMove(int64_t frame, int64_t fingerId,
                                                const Vec2& position) {
  return Add(frame, {InputAction::Kind::TouchMove, fingerId, position, true});
}

ScriptedInputFeed& ScriptedInputFeed::TouchUp(int64_t frame, int64_t fingerId,
                                              const Vec2& position) {
  return Add(frame, {InputAction::Kind::TouchUp, fingerId, position, true});
}

}  // namespace engine
