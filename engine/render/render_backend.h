#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Mesh;

// One mesh drawn once: where, and in which colours (already taken from its material).
struct DrawInstance {
  const Mesh* mesh = nullptr;
  uint32_t materialId = 0;
  Mat4 model{1.0f};
  Color color;
  Color emission = Color::Black();
};

// Consecutive instances of one mesh, drawn with one instanced draw call.
struct MeshBatch {
  const Mesh* mesh = nullptr;
  uint32_t first = 0;
  uint32_t count = 0;
};

// The light of a frame: a key light, a fill light from the other side (black
// when the scene has none), ambient light, and where the eye is (for highlights).
struct Lighting {
  Vec3 direction{0.3f, -0.8f, 0.5f};     // where the key light travels, normalised
  Color light{1.0f, 0.96f, 0.9f, 1.0f};  // colour times intensity
  Vec3 fillDirection{-0.6f, -0.3f, 0.75f};
  Color fill = Color::Black();
  Color ambient{0.45f, 0.47f, 0.52f, 1.0f};
  Vec3 eye{0.0f};
};

// A soft dark disc lying flat on the ground (x-z) under something above it.
struct BlobShadow {
  Vec3 centre{0.0f};
  float radius = 0.5f;
  float strength = 0.5f;  // opacity at the centre
};

// A vertex of the 2D overlay: pixel position (origin top-left), atlas
// coordinates, colour with alpha.
struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

// Vertices [first, first + count) as triangles, sampled from one texture.
struct UiBatch {
  uint32_t texture = 0;
  uint32_t first = 0;
  uint32_t count = 0;
};

struct FrameStats {
  int drawCalls = 0;
  int instances = 0;
  int uiVertices = 0;
  int shadows = 0;
};

// What drawing needs from a graphics API. The GL backend draws; the null
// backend only counts, so headless runs and tests need no GPU. Calls come
// in this order each frame: BeginFrame, DrawMeshes, DrawShadows, DrawUi (zero or more).
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // Starts a frame of width x height pixels behind which the background runs
  // from top to bottom (one colour when they are equal).
  virtual void BeginFrame(int width, int height, const Color& top, const Color& bottom) = 0;
  // Draws instances batch by batch (one draw call per batch), lit; meshes with
  // normals are shaded smooth, the others flat.
  virtual void DrawMeshes(const Mat4& viewProjection, const Lighting& lighting,
                          std::span<const DrawInstance> instances,
                          std::span<const MeshBatch> batches) = 0;
  // Blends the shadows over what is drawn, hidden where something stands in front.
  virtual void DrawShadows(const Mat4& viewProjection, std::span<const BlobShadow> shadows) = 0;
  // Draws the overlay with alpha blending, without depth, in vertex order.
  virtual void DrawUi(std::span<const UiVertex> vertices, std::span<const UiBatch> batches) = 0;

  // Single-channel textures (coverage) for the overlay; 0 is never a valid id.
  virtual uint32_t CreateTexture(int width, int height) = 0;
  // Replaces a width x height block at (x, y) with one byte per texel.
  virtual void UpdateTexture(uint32_t texture, int x, int y, int width, int height,
                             const uint8_t* texels) = 0;
  virtual void DestroyTexture(uint32_t texture) = 0;
  // Whether texels handed to UpdateTexture are ever looked at; false lets the UI keep no
  // image of its glyphs for a backend that draws nothing.
  [[nodiscard]] virtual bool KeepsTextures() const { return true; }

  // The last drawn frame as RGBA rows from the top; false when there is none.
  virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;

  // Counts since the last BeginFrame.
  [[nodiscard]] const FrameStats& Stats() const { return _stats; }

 protected:
  FrameStats _stats;
};

}  // namespace engine
