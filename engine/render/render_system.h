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

// Draws the world once per frame (FramePhase::Draw) through a backend: the
// main camera's view of every registered drawable, sorted by mesh and
// material so that each mesh is one instanced draw call. Without a backend
// set, a NullBackend counts what would be drawn.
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

 private:
  std::shared_ptr<RenderBackend> _backend;
  std::vector<Drawable*> _drawables;
  std::vector<Camera*> _cameras;
  std::vector<Light*> _lights;
  // Reused every frame, so a steady frame allocates nothing.
  std::vector<DrawInstance> _collected;
  std::vector<DrawInstance> _sorted;
  std::vector<uint64_t> _keys;
  std::vector<MeshBatch> _batches;
  int _width = 1080;
  int _height = 1920;
};

}  // namespace engine
