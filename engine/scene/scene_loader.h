#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/result.h"
#include "engine/core/world.h"

namespace engine {

class Template;

// A scene load running in the background: done after a few frames.
class SceneLoadOperation {
 public:
  [[nodiscard]] bool IsDone() const { return _done; }
  // 0 when requested, rising each frame, 1 once done.
  [[nodiscard]] float Progress() const { return _progress; }
  // A later load request replaced this one before it finished; it never will.
  [[nodiscard]] bool Superseded() const { return _superseded; }
  [[nodiscard]] const std::string& SceneName() const { return _sceneName; }

 private:
  friend class SceneLoader;
  std::string _sceneName;
  std::shared_ptr<const Template> _scene;
  int _framesLeft = 0;
  float _progress = 0.0f;
  bool _done = false;
  bool _superseded = false;
};

// Opens scenes: a scene is a template file under assets/scenes/ whose root's
// children become the world's root nodes. Loading replaces every root node
// except those marked to survive scene loads.
class SceneLoader final : public WorldSystem {
 public:
  // Frames an asynchronous load takes from request to done.
  static constexpr int kAsyncFrames = 3;

  explicit SceneLoader(World& world) : WorldSystem(world) {}
  static SceneLoader& Of(World& world) { return world.GetSystem<SceneLoader>(); }

  // Checks the scene now; it opens at the start of the next frame.
  Result<void> LoadScene(std::string_view name);
  // Checks the scene now; it opens kAsyncFrames frames later.
  Result<std::shared_ptr<SceneLoadOperation>> LoadSceneAsync(std::string_view name);
  // Opens a scene at once, outside the frame loop (start-up, tools and tests).
  Result<void> OpenNow(std::string_view name);

  // The name of the open scene ("" before any).
  [[nodiscard]] const std::string& ActiveSceneName() const { return _activeScene; }

  // Fired after a scene has opened, with its name.
  Event<const std::string&> OnSceneOpened;

  void OnPhase(FramePhase phase) override;

 private:
  static Result<std::shared_ptr<const Template>> Find(std::string_view name);
  void Open(const std::string& name, const Template& scene);
  void SupersedePending();

  std::string _activeScene;
  std::string _pendingName;
  std::shared_ptr<const Template> _pending;  // synchronous request
  std::shared_ptr<SceneLoadOperation> _async;
};

}  // namespace engine
