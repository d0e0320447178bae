/*
 * Claims the single-instance place on waking and, only if that succeeds, keeps the node across
 * scene loads.
 */
#include "framework/frame_hooks.h"

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"

ENGINE_REGISTER_COMPONENT(Plinth::FrameHooks)

namespace Plinth {
void FrameHooks::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
}

}  // namespace Plinth
