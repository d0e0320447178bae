#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/screen_frame.h"
#include "engine/render/render_backend.h"

namespace engine {

// Draws through OpenGL ES 3.0 (or desktop GL 3.3 core, which reads the same
// shaders) on the context current when it is made; it must stay current.
class GlBackend final : public RenderBackend {
 public:
  // Compiles the shaders; fails with the driver's message.
  static Result<std::unique_ptr<GlBackend>> Create(bool gles);
  ~GlBackend() override;
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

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
  // The frame's pixels only (what the game sees as its screen), not the bars.
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;

  // Draws every frame into `frame` of a window of windowWidth x windowHeight pixels and fills
  // the rest with `bars`. Until called (or with an empty window) a frame fills the window.
  void SetWindowFrame(int windowWidth, int windowHeight, const ScreenFrame& frame,
                      const Color& bars);
  // The whole window's last drawn frame, bars included, as RGBA rows from the top.
  bool ReadWindowPixels(int& width, int& height, std::vector<uint8_t>& rgba);

  // Frees every GL object while the context still exists; afterwards every call does
  // nothing. The window calls it before its context goes, whoever still holds the backend.
  void LoseContext();

 private:
  struct GpuMesh {
    uint32_t vao = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t normalBuffer = 0;  // 0 for a flat-shaded mesh
    uint32_t version = 0;
    int indexCount = 0;
    int64_t lastUsed = 0;
  };

  bool _lost = false;
  GlBackend() = default;
  GpuMesh& Upload(const class Mesh& mesh);
  // Reads a block of the back buffer (x, y from the bottom-left) as rows from the top.
  void ReadBlock(int x, int y, int width, int height, std::vector<uint8_t>& rgba);
  void ForgetUnusedMeshes();

  uint32_t _meshProgram = 0;
  uint32_t _uiProgram = 0;
  uint32_t _skyProgram = 0;
  uint32_t _shadowProgram = 0;
  uint32_t _skyVao = 0;
  uint32_t _shadowVao = 0;
  uint32_t _shadowBuffer = 0;
  uint32_t _instanceBuffer = 0;
  uint32_t _uiVao = 0;
  uint32_t _uiBuffer = 0;
  int _uViewProjection = -1;
  int _uLightDirection = -1;
  int _uLightColor = -1;
  int _uFillDirection = -1;
  int _uFillColor = -1;
  int _uAmbient = -1;
  int _uEye = -1;
  int _uSkyTop = -1;
  int _uSkyBottom = -1;
  int _uShadowViewProjection = -1;
  int _uScreen = -1;
  int _uAtlas = -1;
  int _width = 0;
  int _height = 0;
  int _windowWidth = 0;  // 0: the frame fills the window
  int _windowHeight = 0;
  ScreenFrame _windowFrame;
  Color _bars = Color::Black();
  int64_t _frame = 0;
  bool _drewFrame = false;
  std::unordered_map<uint32_t, GpuMesh> _meshes;
  std::vector<float> _instanceData;
};

}  // namespace engine
