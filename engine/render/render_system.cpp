/*
 * Turns the registered drawables, cameras, lights and shadow renderers into one frame for the
 * backend. The Draw phase runs Render, which picks a camera, gathers draw instances, sorts them so
 * that equal meshes sit together, and hands them over as batches before the blob shadows from
 * CollectShadows. The lists hold raw pointers and own nothing, so an object has to be removed
 * before it is destroyed. Order matters for cameras and lights, where earlier entries are
 * preferred.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/check.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_backend.h"

namespace engine {

// The backend starts as a NullBackend and SetBackend replaces null with one, so Backend() and
// Render can dereference it without a check.
RenderSystem::RenderSystem(World& world)
    : WorldSystem(world), _backend(std::make_shared<NullBackend>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::shared_ptr<RenderBackend> backend) {
  _backend = backend ? std::move(backend) : std::make_shared<NullBackend>();
}

void RenderSystem::SetViewportSize(int width, int height) {
  // Clamped to at least 1, so BeginFrame gets no zero or negative size: 0 by 720 becomes 1 by 720.
  _width = std::max(width, 1);
  _height = std::max(height, 1);
}

// An active camera with the tag wins at once; otherwise the first active one in order of
// registration is returned, or null when none is active.
Camera* RenderSystem::MainCamera() const {
  Camera* first = nullptr;
  for (Camera* camera : _cameras) {
    if (!camera->IsActiveAndEnabled()) continue;
    if (camera->GetNode().CompareTag("MainCamera")) return camera;
    if (!first) first = camera;
  }
  return first;
}

Lighting RenderSystem::CurrentLighting() const {
  Lighting lighting;
  // The defaults are normalised as well, so they match the directions taken from lights below.
  lighting.direction = glm::normalize(lighting.direction);
  lighting.fillDirection = glm::normalize(lighting.fillDirection);
  int found = 0;
  for (Light* light : _lights) {
    if (!light->IsActiveAndEnabled()) continue;
    Color colour{light->color.r * light->intensity, light->color.g * light->intensity,
                 light->color.b * light->intensity, 1.0f};
    // The first active light sets direction, colour and ambient, the second sets only the fill,
    // and the break ignores the rest.
    if (found++ == 0) {
      lighting.direction = glm::normalize(light->GetNode().Forward());
      lighting.light = colour;
      lighting.ambient = light->ambientColor;
    } else {
      lighting.fillDirection = glm::normalize(light->GetNode().Forward());
      lighting.fill = colour;
      break;
    }
  }
  if (Camera* camera = MainCamera()) lighting.eye = camera->GetNode().Position();
  return lighting;
}

void RenderSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::Draw) Render();
}

void RenderSystem::Render() {
  Camera* camera = MainCamera();
  Color top = camera ? camera->backgroundColor : Color::Black();
  // A bottom colour with zero alpha counts as unset and repeats the top one, which gives a plain
  // background.
  Color bottom =
      camera && camera->backgroundBottomColor.a > 0.0f ? camera->backgroundBottomColor : top;
  // Begun before the camera check, so a world without an active camera still starts a black frame.
  _backend->BeginFrame(_width, _height, top, bottom);
  if (!camera) return;

  DrawContext context{camera->GetNode().Position(), camera->GetNode().Rotation()};
  _collected.clear();
  // The size is read again on each pass, so a drawable added during CollectDraws is visited too
  // and no iterator is left dangling.
  for (size_t i = 0; i < _drawables.size(); ++i) _drawables[i]->CollectDraws(context, _collected);

  // Sort small keys, not the instances: mesh, then material, then arrival order.
  _keys.clear();
  for (size_t i = 0; i < _collected.size(); ++i) {
    const DrawInstance& d = _collected[i];
    // Mesh id in bits 44 to 63, material id in bits 24 to 43, index in bits 0 to 23. Mesh 2 with
    // material 9 sorts before mesh 3 with material 1, because the mesh bits weigh more.
    _keys.push_back((uint64_t{d.mesh->Id() & 0xFFFFF} << 44) |
                    (uint64_t{d.materialId & 0xFFFFF} << 24) | (i & 0xFFFFFF));
  }
  std::sort(_keys.begin(), _keys.end());
  _sorted.clear();
  _batches.clear();
  for (uint64_t key : _keys) {
    const DrawInstance& d = _collected[key & 0xFFFFFF];
    // A batch is a mesh, its first position in _sorted and a count, so meshes A, A, B give {A, 0,
    // 2} and {B, 2, 1}. A change of material alone does not start a new batch.
    if (_batches.empty() || _batches.back().mesh != d.mesh) {
      _batches.push_back({d.mesh, static_cast<uint32_t>(_sorted.size()), 0});
    }
    ++_batches.back().count;
    _sorted.push_back(d);
  }
  if (_sorted.empty()) return;
  Mat4 viewProjection = camera->ViewProjection();
  _backend->DrawMeshes(viewProjection, CurrentLighting(), _sorted, _batches);
  CollectShadows();
  if (!_shadows.empty()) _backend->DrawShadows(viewProjection, _shadows);
}

// Active state is not asked for here: being registered as caster or receiver is what counts.
void RenderSystem::CollectShadows() {
  _shadows.clear();
  if (_casters.empty() || _receivers.empty()) return;
  _receiverBounds.clear();
  for (MeshRenderer* receiver : _receivers) {
    auto& bounds = _receiverBounds.emplace_back();
    receiver->WorldBounds(bounds.first, bounds.second);
  }
  for (MeshRenderer* caster : _casters) {
    Vec3 low;
    Vec3 high;
    caster->WorldBounds(low, high);
    Vec3 centre = caster->GetNode().Position();
    // The highest receiver top under the caster's centre that its lowest point is not below
    // (with a little slack for something resting on it).
    float ground = 0.0f;
    bool found = false;
    for (const auto& [groundLow, groundHigh] : _receiverBounds) {
      if (centre.x < groundLow.x || centre.x > groundHigh.x || centre.z < groundLow.z ||
          centre.z > groundHigh.z || groundHigh.y > low.y + 0.05f)
        continue;
      // The found test lets a receiver whose top is below zero replace the initial 0.
      if (!found || groundHigh.y > ground) ground = groundHigh.y;
      found = true;
    }
    if (!found) continue;
    // A caster 3 units up has a rise of 0.5, which gives 0.8 of its radius and a strength of
    // 0.275. The clamp covers the slack, where low.y may lie slightly under the ground.
    float rise = std::clamp((low.y - ground) / kShadowFadeHeight, 0.0f, 1.0f);
    if (rise >= 1.0f) continue;
    // Lifted by 0.01 so that the shadow does not share a plane with the ground.
    _shadows.push_back({{centre.x, ground + 0.01f, centre.z},
                        caster->shadowRadius * (1.0f - 0.4f * rise),
                        kShadowStrength * (1.0f - rise)});
  }
}

void RenderSystem::AddDrawable(Drawable& drawable) {
  // _drawIndex is both the position in _drawables and the mark of being registered; a negative
  // value means not registered.
  if (drawable._drawIndex >= 0) return;
  drawable._drawIndex = static_cast<int>(_drawables.size());
  _drawables.push_back(&drawable);
}

void RenderSystem::RemoveDrawable(Drawable& drawable) {
  if (drawable._drawIndex < 0) return;
  auto index = static_cast<size_t>(drawable._drawIndex);
  if (!ENGINE_CHECK(index < _drawables.size() && _drawables[index] == &drawable,
                    "drawable list out of step"))
    return;
  // Order matters only for the sort's last tie-break, so swap-and-pop keeps removal O(1).
  _drawables[index] = _drawables.back();
  // When the last entry is the one removed, this writes its own index back, so the reset to -1 has
  // to come afterwards.
  _drawables[index]->_drawIndex = static_cast<int>(index);
  _drawables.pop_back();
  drawable._drawIndex = -1;
}

void RenderSystem::AddCamera(Camera& camera) {
  if (std::find(_cameras.begin(), _cameras.end(), &camera) == _cameras.end())
    _cameras.push_back(&camera);
}

void RenderSystem::RemoveCamera(Camera& camera) {
  // Erasing keeps the others in order, which MainCamera relies on for its fallback.
  std::erase(_cameras, &camera);
}

void RenderSystem::AddShadowCaster(MeshRenderer& renderer) {
  if (std::find(_casters.begin(), _casters.end(), &renderer) == _casters.end())
    _casters.push_back(&renderer);
}

void RenderSystem::RemoveShadowCaster(MeshRenderer& renderer) {
  std::erase(_casters, &renderer);
}

void RenderSystem::AddShadowReceiver(MeshRenderer& renderer) {
  if (std::find(_receivers.begin(), _receivers.end(), &renderer) == _receivers.end())
    _receivers.push_back(&renderer);
}

void RenderSystem::RemoveShadowReceiver(MeshRenderer& renderer) {
  std::erase(_receivers, &renderer);
}

void RenderSystem::AddLight(Light& light) {
  // A light listed twice would take both the main and the fill place in CurrentLighting.
  if (std::find(_lights.begin(), _lights.end(), &light) == _lights.end()) _lights.push_back(&light);
}

void RenderSystem::RemoveLight(Light& light) {
  std::erase(_lights, &light);
}

}  // namespace engine
