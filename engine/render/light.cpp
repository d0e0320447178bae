/*
 * Ties each light's lifetime to its world's RenderSystem, adding it on Awake and removing it on
 * OnDestroy.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::Light)

namespace engine {

void Light::Reflect(Fields& f) {
  f("color", color);
  f("intensity", intensity);
  f("ambientColor", ambientColor);
}

void Light::Awake() {
  RenderSystem::Of(GetWorld()).AddLight(*this);
}

void Light::OnDestroy() {
  // Does nothing if the world has no RenderSystem to remove it from.
  if (auto* system = GetWorld().FindSystem<RenderSystem>()) system->RemoveLight(*this);
}

}  // namespace engine
