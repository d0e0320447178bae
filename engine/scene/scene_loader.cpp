/*
 * Checks scene requests at once and opens them later from OnPhase, or immediately through OpenNow.
 * Each accepted request first drops the one still waiting, so the latest wins. All routes end in
 * Open, which swaps the world's nodes for a fresh copy of the template and then fires
 * OnSceneOpened.
 */
#include "engine/scene/scene_loader.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/asset_name.h"
#include "engine/scene/template.h"

namespace engine {

Result<std::shared_ptr<const Template>> SceneLoader::Find(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || !CheckAssetName(name)) {
    return Error{fmt::format("{} is not a scene name", Quote(name))};
  }
  return Templates::Load(fmt::format("scenes/{}", name));
}

Result<void> SceneLoader::LoadScene(std::string_view name) {
  auto scene = Find(name);
  if (!scene) return Error{scene.error()};
  // Comes after the check, so a request for a bad name leaves an earlier waiting load untouched.
  SupersedePending();
  _pendingName = std::string(name);
  _pending = scene.value();
  return {};
}

Result<std::shared_ptr<SceneLoadOperation>> SceneLoader::LoadSceneAsync(std::string_view name) {
  auto scene = Find(name);
  if (!scene) return Error{scene.error()};
  SupersedePending();
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->_sceneName = std::string(name);
  operation->_scene = scene.value();
  operation->_framesLeft = kAsyncFrames;
  _async = operation;
  return operation;
}

Result<void> SceneLoader::OpenNow(std::string_view name) {
  auto scene = Find(name);
  if (!scene) return Error{scene.error()};
  SupersedePending();
  Open(std::string(name), *scene.value());
  return {};
}

void SceneLoader::SupersedePending() {
  _pending.reset();
  if (_async) {
    // The caller may still hold the operation; the flag tells it that this load won't finish.
    _async->_superseded = true;
    _async.reset();
  }
}

void SceneLoader::OnPhase(FramePhase phase) {
  if (phase != FramePhase::FrameStart) return;
  if (_pending) {
    // Taken out first: closing the old scene may ask for another load.
    std::shared_ptr<const Template> scene = std::move(_pending);
    std::string name = std::move(_pendingName);
    _pending.reset();
    Open(name, *scene);
  }
  if (_async) {
    std::shared_ptr<SceneLoadOperation> operation = _async;
    // With kAsyncFrames at 3, the first two frame starts report 1/3 and 2/3, and the third opens
    // the scene.
    if (--operation->_framesLeft > 0) {
      operation->_progress =
          static_cast<float>(kAsyncFrames - operation->_framesLeft) / kAsyncFrames;
      return;
    }
    // Cleared before Open so that a load requested by an OnSceneOpened handler neither marks this
    // operation superseded nor gets wiped afterwards. The local pointer keeps the operation and
    // its template alive meanwhile.
    _async.reset();
    Open(operation->_sceneName, *operation->_scene);
    operation->_progress = 1.0f;
    operation->_done = true;
  }
}

void SceneLoader::Open(const std::string& name, const Template& scene) {
  World& world = GetWorld();
  world.DestroySceneNodes();
  auto copy = CloneTree(scene.Prototype());
  if (!copy) {
    Log::Error(copy.error());
    return;
  }
  // The file's root is only a holder: its children become the scene's roots.
  std::unique_ptr<Node> holder = std::move(copy).value();
  // Taking child 0 each time keeps the roots in file order.
  std::vector<std::unique_ptr<Node>> roots;
  while (holder->ChildCount() > 0) roots.push_back(holder->TakeChild(0));
  // Set before the roots are adopted, so ActiveSceneName already gives the new scene during
  // AdoptRoots and in the handlers.
  _activeScene = name;
  world.AdoptRoots(std::move(roots));
  // A copy: a handler may open another scene meanwhile, and `name` may be a string that changes.
  const std::string opened = name;  // NOLINT(performance-unnecessary-copy-initialization)
  OnSceneOpened.Fire(opened);
}

}  // namespace engine
