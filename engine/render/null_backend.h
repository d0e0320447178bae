/*
 * Pairs the drawing calls of RenderBackend with getters over what the latest frame was given, so a
 * headless run can check background, light and shadows without a GPU.
 */
#pragma once

#include "engine/render/render_backend.h"

namespace engine {

// Draws nothing and counts what it would draw: the backend of headless runs.
class NullBackend final : public RenderBackend {
 public:
  void BeginFrame(int width, int height, const Color& top, const Color& bottom) override;
  void DrawMeshes(const Mat4& viewProjection, const Lighting& lighting,
                  std::span<const DrawInstance> instances,
                  std::span<const MeshBatch> batches) override;
  void DrawShadows(const Mat4& viewProjection, std::span<const BlobShadow> shadows) override;
  void DrawUi(std::span<const UiVertex> vertices, std::span<const UiBatch> batches) override;
  uint32_t CreateTexture(int width, int height) override;
  void UpdateTexture(uint32_t texture, int x, int y, int width, int height,
                     const uint8_t* texels) override;
  void DestroyTexture(uint32_t texture) override;
  // Overrides the default of true: no texel is looked at here, so the UI need not hold a glyph
  // image.
  [[nodiscard]] bool KeepsTextures() const override { return false; }
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;

  [[nodiscard]] int Frames() const { return _frames; }
  // Like the getters beside it, this returns a reference into the backend; copy the value to
  // compare it with a later frame.
  [[nodiscard]] const Color& LastClearColor() const { return _clearColor; }
  [[nodiscard]] const Color& LastBottomColor() const { return _bottomColor; }
  [[nodiscard]] const Lighting& LastLighting() const { return _lighting; }
  // The shadows of the last frame (kept in a buffer reused from frame to frame).
  [[nodiscard]] std::span<const BlobShadow> LastShadows() const { return _shadows; }

 private:
  // Starts at 1 because the interface reserves 0 as the id no texture has.
  uint32_t _nextTexture = 1;
  int _frames = 0;
  Color _clearColor;
  Color _bottomColor;
  Lighting _lighting;
  std::vector<BlobShadow> _shadows;
};

}  // namespace engine
