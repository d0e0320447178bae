/*
 * Ties a node to the render system: enabling registers the renderer for drawing and shadows,
 * disabling takes it out, and CollectDraws hands over one instance per call. The mesh and shared
 * material are looked up on first use and kept until replaced. A renderer's own material, once
 * made, wins over the shared one.
 */
#include "engine/render/mesh_renderer.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::MeshRenderer)

namespace engine {

void MeshRenderer::Reflect(Fields& f) {
  f("mesh", _mesh);
  f("material", _material);
  f("shadowRadius", shadowRadius);
  f("receiveShadows", receiveShadows);
}

void MeshRenderer::Awake() {
  sharedMaterial();
}

void MeshRenderer::OnEnable() {
  RenderSystem& system = RenderSystem::Of(GetWorld());
  system.AddDrawable(*this);
  if (shadowRadius > 0.0f) system.AddShadowCaster(*this);
  if (receiveShadows) system.AddShadowReceiver(*this);
}

// Removes from all three lists whatever the settings say now, since they may have changed after
// enabling.
void MeshRenderer::OnDisable() {
  if (auto* system = GetWorld().FindSystem<RenderSystem>()) {
    system->RemoveDrawable(*this);
    system->RemoveShadowCaster(*this);
    system->RemoveShadowReceiver(*this);
  }
}

void MeshRenderer::WorldBounds(Vec3& low, Vec3& high) {
  if (!_meshData) _meshData = PrimitiveMesh(_mesh);
  Mat4 model = GetNode().LocalToWorld();
  Vec3 meshLow = _meshData->BoundsMin();
  Vec3 meshHigh = _meshData->BoundsMax();
  // The bits of i pick the corner: 5 (binary 101) takes high x, low y, high z. All eight are
  // transformed because rotation can make any of them the extreme; a unit box turned 45 degrees
  // about y spans about 1.41 in x.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? meshHigh.x : meshLow.x, (i & 2) ? meshHigh.y : meshLow.y,
                (i & 4) ? meshHigh.z : meshLow.z);
    Vec3 world(model * Vec4(corner, 1.0f));
    low = i == 0 ? world : glm::min(low, world);
    high = i == 0 ? world : glm::max(high, world);
  }
}

void MeshRenderer::SetShape(MeshShape shape) {
  _mesh = shape;
  // Makes the next draw or bounds query fetch the new shape.
  _meshData = nullptr;
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() {
  if (_sharedMaterial) return _sharedMaterial;
  _sharedMaterial = _material ? _material.Shared() : Materials::Default();
  return _sharedMaterial;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  _sharedMaterial = material ? std::move(material) : Materials::Default();
  _ownMaterial = nullptr;
}

std::shared_ptr<Material> MeshRenderer::material() {
  // The copy is a snapshot, so later changes to the shared material don't reach it.
  if (!_ownMaterial) _ownMaterial = std::make_shared<Material>(*sharedMaterial());
  return _ownMaterial;
}

void MeshRenderer::CollectDraws(const DrawContext& /*context*/, std::vector<DrawInstance>& out) {
  if (!_meshData) _meshData = PrimitiveMesh(_mesh);
  const Material& used = _ownMaterial ? *_ownMaterial : *sharedMaterial();
  out.push_back(
      {_meshData.get(), used.Id(), GetNode().LocalToWorld(), used.GetColor(), used.Emission()});
}

}  // namespace engine
