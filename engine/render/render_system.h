#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/drawable.h"
#include "engine/render/render_backend.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;

// Draws the world once per frame (FramePhase::Draw) through a backend: the
// main camera's view of every registered drawable, sorted by mesh and
// material so that each mesh is one instanced draw call, then the blob
// shadows of the renderers that cast one. Without a backend set, a
// NullBackend counts what would be drawn.
class RenderSystem final : public WorldSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;
  static RenderSystem& Of(World& world) { return world.GetSystem<RenderSystem>(); }

  void SetBackend(std::shared_ptr<RenderBackend> backend);
  [[nodiscard]] RenderBackend& Backend() const { return *_backend; }
  [[nodiscard]] const std::shared_ptr<RenderBackend>& SharedBackend() const { return _backend; }

  // The size of the drawn view in pixels (the window's drawable size).
  void SetViewportSize(int width, int height);
  [[nodiscard]] int ViewportWidth() const { return _width; }
  [[nodiscard]] int ViewportHeight() const { return _height; }

  [[nodiscard]] Camera* MainCamera() const;
  [[nodiscard]] Lighting CurrentLighting() const;

  // What the last drawn frame cost (3D and overlay).
  [[nodiscard]] const FrameStats& LastFrameStats() const { return _backend->Stats(); }

  void OnPhase(FramePhase phase) override;
  // Draws the 3D part of a frame now (the Draw phase calls it).
  void Render();

  void AddDrawable(Drawable& drawable);
  void RemoveDrawable(Drawable& drawable);
  [[nodiscard]] size_t DrawableCount() const { return _drawables.size(); }
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);
  void AddLight(Light& light);
  void RemoveLight(Light& light);
  void AddShadowCaster(MeshRenderer& renderer);
  void RemoveShadowCaster(MeshRenderer& renderer);
  void AddShadowReceiver(MeshRenderer& renderer);
  void RemoveShadowReceiver(MeshRenderer& renderer);

  // A shadow fades out entirely this far above the ground (world units).
  static constexpr float kShadowFadeHeight = 6.0f;
  static constexpr float kShadowStrength = 0.55f;

 private:
  std::shared_ptr<RenderBackend> _backend;
  std::vector<Drawable*> _drawables;
  std::vector<Camera*> _cameras;
  std::vector<Light*> _lights;
  std::vector<MeshRenderer*> _casters;
  std::vector<MeshRenderer*> _receivers;
  // Reused every frame, so a steady frame allocates nothing.
  std::vector<DrawInstance> _collected;
  std::vector<DrawInstance> _sorted;
  std::vector<uint64_t> _keys;
  std::vector<MeshBatch> _batches;
  std::vector<std::pair<Vec3, Vec3>> _receiverBounds;
  std::vector<BlobShadow> _shadows;

  void CollectShadows();
  int _width = 1080;
  int _height = 1920;
};

}  // namespace engine
