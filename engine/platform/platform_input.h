#pragma once

#include <array>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

// The primary pointer in one frame: the left mouse button or the first
// finger on a touch screen. Positions are drawable pixels from the
// bottom-left corner (the same space as Camera screen points).
struct PointerState {
  Vec2 position{0.0f};
  bool down = false;  // pressed during this frame
  bool held = false;  // pressed now
  bool up = false;    // released during this frame
  // The press belongs to the UI (it began on a button), so it is no tap for the game.
  bool consumedByUi = false;
};

enum class ArrowKey { Left, Right, Up, Down };

struct ArrowKeys {
  std::array<bool, 4> down{};
  std::array<bool, 4> held{};
  std::array<bool, 4> up{};
  [[nodiscard]] bool Down(ArrowKey key) const { return down[static_cast<size_t>(key)]; }
  [[nodiscard]] bool Held(ArrowKey key) const { return held[static_cast<size_t>(key)]; }
  [[nodiscard]] bool Up(ArrowKey key) const { return up[static_cast<size_t>(key)]; }
};

// This frame's pointer and arrow keys as the window saw them. The window
// fills it before each World::Step; in the input phase the press goes to
// the UI first, which marks the presses it takes.
class PlatformInput final : public WorldSystem {
 public:
  static constexpr int kPriority = -100;  // first in the input phase

  explicit PlatformInput(World& world) : WorldSystem(world) {}
  static PlatformInput& Of(World& world) { return world.GetSystem<PlatformInput>(); }

  [[nodiscard]] int Priority() const override { return kPriority; }
  void OnPhase(FramePhase phase) override;

  [[nodiscard]] const PointerState& Pointer() const { return _pointer; }
  [[nodiscard]] const ArrowKeys& Keys() const { return _keys; }

  // The window's feed: this frame's state, replacing the last frame's.
  void SetFrame(const PointerState& pointer, const ArrowKeys& keys);

 private:
  PointerState _pointer;
  ArrowKeys _keys;
};

}  // namespace engine
