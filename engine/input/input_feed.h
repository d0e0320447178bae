#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Screen positions are drawable pixels from the bottom-left corner of the
// game's frame (the window, or the part of it the game is drawn in), y up:
// the space of the UI canvases and camera screen points.

// Mouse buttons by index: 0 is the primary button (and the first finger of a
// touch screen, which the platform reports as the same pointer).
inline constexpr int kPointerButtonCount = 3;

// The keys the game reads.
enum class Key { UpArrow, DownArrow, LeftArrow, RightArrow, Space, R, Escape };
inline constexpr size_t kKeyCount = 7;

// One finger on a touch screen.
enum class TouchPhase { Began, Moved, Stationary, Ended };
struct Touch {
  int64_t fingerId = 0;
  Vec2 position{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// Whether a button or key went down, is held, or went up in this frame. A
// press and release within one frame is down and up without held.
struct ButtonState {
  bool down = false;
  bool held = false;
  bool up = false;
};

// One change of the input devices, as a feed receives it between frames.
struct InputAction {
  enum class Kind : uint8_t {
    Press,
    Release,
    Move,
    KeyPress,
    KeyRelease,
    TouchDown,
    TouchMove,
    TouchUp
  };
  Kind kind = Kind::Move;
  int64_t code = 0;  // button index, Key, or finger id
  Vec2 position{0.0f};
  bool hasPosition = true;  // a press or release may leave the pointer where it is
};

// Where the engine's pointer and keys come from. A feed gathers the changes
// that arrive between frames; BeginFrame (called once per frame by the input
// system) makes them this frame's state, which then stays the same until the
// next frame, so every component reads the same answers.
class InputFeed {
 public:
  virtual ~InputFeed() = default;

  // Forgets the last frame's edges and takes in what happened since.
  virtual void BeginFrame() = 0;

  [[nodiscard]] const ButtonState& Button(int button) const;
  [[nodiscard]] const ButtonState& KeyState(Key key) const {
    return _keys[static_cast<size_t>(key)];
  }
  [[nodiscard]] const Vec2& Position() const { return _position; }

  // Touches of this frame (ended ones are reported once, in the frame they end).
  // With multi-touch off only the first finger down is followed.
  [[nodiscard]] size_t TouchCount() const { return _touches.size(); }
  [[nodiscard]] const Touch& TouchAt(size_t index) const { return _touches.at(index); }
  [[nodiscard]] bool MultiTouchEnabled() const { return _multiTouch; }
  // Switching multi-touch off keeps only the first of the fingers that are down.
  void SetMultiTouchEnabled(bool enabled);

  // Frames begun so far: the first frame the feed is stepped is frame 1.
  [[nodiscard]] int64_t FramesBegun() const { return _framesBegun; }
  // Hears every change as it becomes this frame's state, in order (a session recorder);
  // an empty function stops listening.
  void SetActionListener(std::function<void(int64_t frame, const InputAction&)> listener) {
    _listener = std::move(listener);
  }

 protected:
  // Clears the edges of the last frame: down/up flags, ended touches, touch phases.
  void StartFrame();
  // Applies one change to this frame's state.
  void Apply(const InputAction& action);

 private:
  std::array<ButtonState, kPointerButtonCount> _buttons{};
  std::array<ButtonState, kKeyCount> _keys{};
  std::vector<Touch> _touches;
  Vec2 _position{0.0f};
  bool _multiTouch = true;
  int64_t _framesBegun = 0;
  std::function<void(int64_t, const InputAction&)> _listener;
};

}  // namespace engine
