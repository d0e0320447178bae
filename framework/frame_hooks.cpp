#include "framework/frame_hooks.h"

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(Plinth::FrameHooks)

namespace Plinth {
namespace {

engine::Ref<FrameHooks>& Held() {
  static engine::Ref<FrameHooks> held;
  return held;
}

}  // namespace

FrameHooks* FrameHooks::Instance() {
  return Held().Get();
}

void FrameHooks::Awake() {
  if (FrameHooks* existing = Held().Get(); existing && existing != this) {
    GetNode().SetActive(false);
    GetWorld().Destroy(GetNode());
    return;
  }
  Held() = this;
  GetNode().SetSurvivesSceneLoad(true);
}

}  // namespace Plinth
