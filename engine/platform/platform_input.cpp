#include "engine/platform/platform_input.h"

#include "engine/ui/ui_system.h"

namespace engine {

void PlatformInput::SetFrame(const PointerState& pointer, const ArrowKeys& keys) {
  _pointer = pointer;
  _pointer.consumedByUi = false;  // decided in the input phase, by the UI
  _keys = keys;
}

void PlatformInput::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Input) return;
  if (!_pointer.down && !_pointer.held && !_pointer.up) return;
  UiPointer pointer{_pointer.position, _pointer.down, _pointer.held, _pointer.up};
  _pointer.consumedByUi = UiSystem::Of(GetWorld()).HandlePointer(pointer);
}

}  // namespace engine
