/*
 * Stands in for a graphics API by keeping the arguments of recent calls and adding sizes to the
 * frame's counters. BeginFrame resets the counters and shadows, so draw calls made before it drop
 * out of the totals; the lighting stays until the next DrawMeshes.
 */
#include "engine/render/null_backend.h"

namespace engine {

void NullBackend::BeginFrame(int /*width*/, int /*height*/, const Color& top, const Color& bottom) {
  _stats = {};
  _clearColor = top;
  _bottomColor = bottom;
  _shadows.clear();
  ++_frames;
}

void NullBackend::DrawMeshes(const Mat4& /*viewProjection*/, const Lighting& lighting,
                             std::span<const DrawInstance> instances,
                             std::span<const MeshBatch> batches) {
  _lighting = lighting;
  _stats.drawCalls += static_cast<int>(batches.size());
  _stats.instances += static_cast<int>(instances.size());
}

void NullBackend::DrawShadows(const Mat4& /*viewProjection*/, std::span<const BlobShadow> shadows) {
  _shadows.assign(shadows.begin(), shadows.end());
  // All blobs count as one draw call, and an empty list as none.
  if (!shadows.empty()) ++_stats.drawCalls;
  _stats.shadows += static_cast<int>(shadows.size());
}

void NullBackend::DrawUi(std::span<const UiVertex> vertices, std::span<const UiBatch> batches) {
  _stats.drawCalls += static_cast<int>(batches.size());
  _stats.uiVertices += static_cast<int>(vertices.size());
}

uint32_t NullBackend::CreateTexture(int /*width*/, int /*height*/) {
  // Ids count up from 1 and are not reused after DestroyTexture.
  return _nextTexture++;
}

void NullBackend::UpdateTexture(uint32_t, int, int, int, int, const uint8_t*) {}

void NullBackend::DestroyTexture(uint32_t) {}

bool NullBackend::ReadPixels(int&, int&, std::vector<uint8_t>&) {
  // No pixels exist, so the outputs stay untouched.
  return false;
}

}  // namespace engine
