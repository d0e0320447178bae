/*
 * Both overloads end in one Tweens::To call that reads and writes the colour by property name; the
 * renderer overload only supplies the material and the owner.
 */
#include "engine/render/material_tweens.h"

#include <string>
#include <utility>

#include "engine/render/mesh_renderer.h"

namespace engine {

Tween MaterialTweens::Color(MeshRenderer& renderer, const engine::Color& to, float duration,
                            std::string_view property) {
  return Color(renderer, renderer.material(), to, duration, property);
}

Tween MaterialTweens::Color(TweenOwner owner, std::shared_ptr<Material> material,
                            const engine::Color& to, float duration, std::string_view property) {
  if (!material) return {};
  // Each lambda needs its own pointer: arguments are evaluated in no fixed order, so moving one
  // pointer into both could leave either null.
  std::shared_ptr<Material> getFrom = material;
  return Tweens::To(
      owner,
      [material = std::move(getFrom), name = std::string(property)] {
        return material->GetColor(name);
      },
      [material = std::move(material), name = std::string(property)](engine::Color color) {
        material->SetColor(name, color);
      },
      to, duration);
}

}  // namespace engine
