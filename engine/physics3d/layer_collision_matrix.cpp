/*
 * Reads pairs of layers from scene data and, on waking, switches off collision between them in the
 * world's Physics; nothing here switches a pair back on.
 */
#include "engine/physics3d/layer_collision_matrix.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics3d/physics_world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LayerCollisionMatrix)

void LayerPair::Reflect(Fields& f) {
  f("a", a);
  f("b", b);
}

void LayerCollisionMatrix::Reflect(Fields& f) {
  f("ignored", ignored);
}

void LayerCollisionMatrix::Awake() {
  Physics& physics = Physics::Of(GetWorld());
  for (const LayerPair& pair : ignored) {
    auto valid = [](int layer) { return layer >= 0 && layer < Node::kLayerCount; };
    // SetLayersCollide checks the range too, but testing here lets the log name the node while the
    // remaining pairs still apply.
    if (!valid(pair.a) || !valid(pair.b)) {
      Log::Error(fmt::format("{}: layers {} and {} are not both within 0-31; pair skipped",
                             GetNode().Name(), pair.a.value, pair.b.value));
      continue;
    }
    physics.SetLayersCollide(pair.a, pair.b, false);
  }
}

}  // namespace engine
