#pragma once

#include <memory>
#include <utility>

#include "engine/core/world.h"
#include "engine/input/input_feed.h"

namespace engine {

// The pointer and keys of one world. In FramePhase::Input it starts the
// frame on its feed; every component then reads the same state for the whole
// frame. Until a feed is given it has an idle one (nothing pressed, at 0, 0).
// It runs first in the input phase, so the UI's input step after it sees this
// frame's pointer.
class InputSystem final : public WorldSystem {
 public:
  static constexpr int kPriority = -100;  // first in the input phase

  explicit InputSystem(World& world);
  ~InputSystem() override;
  static InputSystem& Of(World& world) { return world.GetSystem<InputSystem>(); }
  // The input of the world that is stepping now, else of the one that stepped
  // (or made its input system) last; nullptr when there is none.
  [[nodiscard]] static InputSystem* Current();

  [[nodiscard]] int Priority() const override { return kPriority; }
  void OnPhase(FramePhase phase) override;

  // Takes over a feed (it keeps the multi-touch setting) and returns it; its
  // state counts from the next frame.
  template <class F>
  F& SetFeed(std::unique_ptr<F> feed) {
    F& taken = *feed;
    Replace(std::move(feed));
    return taken;
  }
  [[nodiscard]] InputFeed& Feed() { return *_feed; }

  // The pointer: button 0 is the primary button or first finger.
  [[nodiscard]] bool PointerDown(int button = 0) const { return _feed->Button(button).down; }
  [[nodiscard]] bool PointerHeld(int button = 0) const { return _feed->Button(button).held; }
  [[nodiscard]] bool PointerUp(int button = 0) const { return _feed->Button(button).up; }
  // Pixels from the bottom-left corner of the screen.
  [[nodiscard]] Vec2 PointerPosition() const { return _feed->Position(); }
  // The press began on a UI control, so it is no tap for the game. The UI's
  // input step decides it every frame, from the press's down to its up.
  [[nodiscard]] bool PointerTakenByUi() const { return _pointerTakenByUi; }
  void SetPointerTakenByUi(bool taken) { _pointerTakenByUi = taken; }

  [[nodiscard]] bool KeyDown(Key key) const { return _feed->KeyState(key).down; }
  [[nodiscard]] bool KeyHeld(Key key) const { return _feed->KeyState(key).held; }
  [[nodiscard]] bool KeyUp(Key key) const { return _feed->KeyState(key).up; }

  [[nodiscard]] size_t TouchCount() const { return _feed->TouchCount(); }
  [[nodiscard]] const Touch& TouchAt(size_t index) const { return _feed->TouchAt(index); }
  // Off: only one finger is reported (the first one down).
  [[nodiscard]] bool MultiTouchEnabled() const { return _feed->MultiTouchEnabled(); }
  void SetMultiTouchEnabled(bool enabled) { _feed->SetMultiTouchEnabled(enabled); }

 private:
  void Replace(std::unique_ptr<InputFeed> feed);

  std::unique_ptr<InputFeed> _feed;
  bool _pointerTakenByUi = false;
};

}  // namespace engine
