#include "engine/input/input_system.h"

#include "engine/core/check.h"
#include "engine/input/scripted_input_feed.h"

namespace engine {
namespace {

InputSystem* g_current = nullptr;

}  // namespace

InputSystem::InputSystem(World& world)
    : WorldSystem(world), _feed(std::make_unique<ScriptedInputFeed>()) {
  g_current = this;
}

InputSystem::~InputSystem() {
  if (g_current == this) g_current = nullptr;
}

InputSystem* InputSystem::Current() {
  return g_current;
}

void InputSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Input) return;
  g_current = this;
  _pointerTakenByUi = false;  // until the UI claims this frame's press
  _feed->BeginFrame();
}

void InputSystem::Replace(std::unique_ptr<InputFeed> feed) {
  if (!ENGINE_CHECK(feed, "InputSystem::SetFeed needs a feed")) return;
  feed->SetMultiTouchEnabled(_feed->MultiTouchEnabled());
  _feed = std::move(feed);
}

}  // namespace engine
