/*
 * Turns a stream of input actions into per-frame state for the pointer, buttons, keys and touches.
 * StartFrame clears the last frame's edges and lifted touches, so it must run before a frame's
 * actions go through Apply. held lasts across frames while down and up last until the next
 * StartFrame, so a quick press and release in one frame shows both.
 */
#include "engine/input/input_feed.h"

#include <algorithm>

namespace engine {
namespace {

// Gives Button something to refer to for an out-of-range index.
const ButtonState kNoButton{};

void PressEdge(ButtonState& state) {
  // A repeated press while held makes no new edge.
  if (!state.held) state.down = true;
  state.held = true;
}

void ReleaseEdge(ButtonState& state) {
  if (state.held) state.up = true;
  state.held = false;
}

// A finger's report: down adds a touch (one at most in single-touch mode), a move or a lift
// changes the touch of that finger.
void ApplyTouch(std::vector<Touch>& touches, bool multiTouch, const InputAction& action) {
  // A lifted touch stays listed until StartFrame, so a finger landing again in the same frame gets
  // a new entry.
  auto following = [](const Touch& touch) { return touch.phase != TouchPhase::Ended; };
  auto found = std::find_if(touches.begin(), touches.end(), [&](const Touch& touch) {
    return touch.fingerId == action.code && following(touch);
  });
  if (action.kind == InputAction::Kind::TouchDown) {
    if (found != touches.end()) return;  // already down: a repeated report
    // Single-touch mode follows the first finger only, until it is lifted.
    bool busy = std::any_of(touches.begin(), touches.end(), following);
    if (!multiTouch && busy) return;
    touches.push_back({action.code, action.position, TouchPhase::Began});
    return;
  }
  if (found == touches.end()) return;  // a finger this feed does not follow
  found->position = action.position;
  if (action.kind == InputAction::Kind::TouchUp) {
    found->phase = TouchPhase::Ended;
  } else if (found->phase != TouchPhase::Began) {
    found->phase = TouchPhase::Moved;
  }
}

}  // namespace

const ButtonState& InputFeed::Button(int button) const {
  if (button < 0 || button >= kPointerButtonCount) return kNoButton;
  return _buttons[static_cast<size_t>(button)];
}

void InputFeed::SetMultiTouchEnabled(bool enabled) {
  _multiTouch = enabled;
  // Touches are listed in landing order, so the earliest is kept.
  if (!enabled && _touches.size() > 1) _touches.resize(1);
}

void InputFeed::StartFrame() {
  ++_framesBegun;
  for (ButtonState& state : _buttons) state.down = state.up = false;
  for (ButtonState& state : _keys) state.down = state.up = false;
  // Must precede the loop below, which would overwrite Ended and keep lifted fingers listed.
  std::erase_if(_touches, [](const Touch& touch) { return touch.phase == TouchPhase::Ended; });
  for (Touch& touch : _touches) touch.phase = TouchPhase::Stationary;
}

void InputFeed::Apply(const InputAction& action) {
  using Kind = InputAction::Kind;
  // The listener hears each action before it changes any state, even one ignored below.
  if (_listener) _listener(_framesBegun, action);
  switch (action.kind) {
    case Kind::Press:
    case Kind::Release:
      // Taken before the code is checked, so an unknown button still moves the pointer.
      if (action.hasPosition) _position = action.position;
      if (action.code < 0 || action.code >= kPointerButtonCount) return;
      if (action.kind == Kind::Press) {
        PressEdge(_buttons[static_cast<size_t>(action.code)]);
      } else {
        ReleaseEdge(_buttons[static_cast<size_t>(action.code)]);
      }
      return;
    case Kind::Move:
      _position = action.position;
      return;
    case Kind::KeyPress:
    case Kind::KeyRelease:
      if (action.code < 0 || action.code >= static_cast<int>(kKeyCount)) return;
      if (action.kind == Kind::KeyPress) {
        PressEdge(_keys[static_cast<size_t>(action.code)]);
      } else {
        ReleaseEdge(_keys[static_cast<size_t>(action.code)]);
      }
      return;
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
      ApplyTouch(_touches, _multiTouch, action);
      return;
  }
}

}  // namespace engine
