#pragma once

#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/tween/tweens.h"

namespace engine {

class MeshRenderer;

// Tweens of material colours.
class MaterialTweens {
 public:
  // A colour property of the renderer's own material copy (made now if it has none),
  // owned by the renderer.
  static Tween Color(MeshRenderer& renderer, const engine::Color& to, float duration,
                     std::string_view property = Material::kMainColor);
  // A colour property of a material shared elsewhere, owned by owner; the tween keeps
  // the material alive while it runs.
  static Tween Color(TweenOwner owner, std::shared_ptr<Material> material, const engine::Color& to,
                     float duration, std::string_view property = Material::kMainColor);
};

}  // namespace engine
