#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_backend.h"

namespace engine {

// What a drawable may need to know of the view (billboards face the camera).
struct DrawContext {
  Vec3 cameraPosition{0.0f};
  Quat cameraRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Anything that puts meshes into the frame: mesh renderers, particles, cloth.
// Registered with the RenderSystem, which asks each for its instances once per frame.
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual void CollectDraws(const DrawContext& context, std::vector<DrawInstance>& out) = 0;

 private:
  friend class RenderSystem;
  int _drawIndex = -1;  // slot in the system's list, -1 when not registered
};

}  // namespace engine
