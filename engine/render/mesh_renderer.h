#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// Draws one built-in mesh at its node with a material. The material is named
// in content ("material": "Red" is assets/materials/Red.json) and shared by
// every renderer that names it; material() gives this renderer a copy of its
// own on first request, so changing it shows on this renderer only.
//
// A renderer with a shadow radius drops a soft blob shadow on the highest
// shadow-receiving renderer under it (the ground), fading as it rises.
class MeshRenderer final : public Component, public Drawable {
 public:
  float shadowRadius = 0.0f;    // world units; 0 casts no shadow
  bool receiveShadows = false;  // the top of its bounds takes the shadows of what is above

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  [[nodiscard]] MeshShape Shape() const { return _mesh; }
  void SetShape(MeshShape shape);
  [[nodiscard]] const std::string& MaterialName() const { return _material.Name(); }

  // The material shared with other renderers (the default white one when none is named).
  std::shared_ptr<Material> sharedMaterial();
  // Replaces the shared material (and drops this renderer's own copy, if any).
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of its shared material, made on first request.
  std::shared_ptr<Material> material();
  [[nodiscard]] bool HasOwnMaterial() const { return _ownMaterial != nullptr; }

  void CollectDraws(const DrawContext& context, std::vector<DrawInstance>& out) override;
  // The world-space box holding the mesh as placed now.
  void WorldBounds(Vec3& low, Vec3& high);

 private:
  MeshShape _mesh = MeshShape::Box;
  MaterialRef _material;  // as content named it
  std::shared_ptr<const Mesh> _meshData;
  std::shared_ptr<Material> _sharedMaterial;
  std::shared_ptr<Material> _ownMaterial;
};

}  // namespace engine
