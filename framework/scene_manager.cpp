#include "framework/scene_manager.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"

ENGINE_REGISTER_COMPONENT(Plinth::SceneManager)

namespace Plinth {
void SceneManager::Awake() {
  if (!ClaimInstance()) return;
  GetNode().SetSurvivesSceneLoad(true);
}

engine::Result<SceneName> SceneManager::CurrentScene() const {
  const std::string& active = engine::SceneLoader::Of(GetWorld()).ActiveSceneName();
  if (auto name = engine::EnumFromName<SceneName>(active)) return *name;
  return engine::Error{fmt::format("The open scene \"{}\" is not a SceneName", active)};
}

bool SceneManager::IsLoading() const {
  return IsRoutineRunning(_loadRoutine);
}

engine::Result<void> SceneManager::ChangeScene(std::string_view sceneName, bool async) {
  auto name = engine::EnumFromName<SceneName>(sceneName);
  if (!name) return engine::Error{fmt::format("\"{}\" is not a SceneName", sceneName)};
  ChangeScene(*name, async);
  return {};
}

void SceneManager::ChangeScene(SceneName sceneName, bool async) {
  const unsigned change = ++_changeCount;
  if (IsRoutineRunning(_loadRoutine)) {
    StopRoutine(std::exchange(_loadRoutine, {}));
    _onSceneLoadEnded.Fire(LoadSceneResult::Interrupted, sceneName);
  }
  _onSceneLoadStarted.Fire(sceneName);
  // A handler of the events above asked for another change: that one is the change now.
  if (change != _changeCount) return;
  if (async) {
    engine::RoutineHandle started = StartRoutine(LoadRoutine(sceneName));
    // A handler run inside the first step (a fallback change from Failed) owns the load now.
    if (change != _changeCount) return;
    // The routine may already have ended within its first step; only a running one is kept.
    _loadRoutine = IsRoutineRunning(started) ? started : engine::RoutineHandle{};
    if (started.IsNone()) {
      // The engine refused to start it (and said why): the change cannot happen.
      _onSceneLoadEnded.Fire(LoadSceneResult::Failed, sceneName);
    }
    return;
  }
  engine::Result<void> loaded =
      engine::SceneLoader::Of(GetWorld()).LoadScene(engine::EnumName(sceneName));
  if (!loaded) {
    engine::Log::Error(loaded.error());
    _onSceneLoadEnded.Fire(LoadSceneResult::Failed, sceneName);
    return;
  }
  _onSceneLoadEnded.Fire(LoadSceneResult::Success, sceneName);
}

engine::Routine SceneManager::LoadRoutine(SceneName sceneName) {
  auto requested = engine::SceneLoader::Of(GetWorld()).LoadSceneAsync(engine::EnumName(sceneName));
  if (!requested) {
    engine::Log::Error(requested.error());
    _loadRoutine = {};
    _onSceneLoadEnded.Fire(LoadSceneResult::Failed, sceneName);
    co_return;
  }
  std::shared_ptr<engine::SceneLoadOperation> operation = std::move(requested).value();
  for (;;) {
    if (operation->IsDone()) {
      _loadRoutine = {};
      _onSceneLoadEnded.Fire(LoadSceneResult::Success, sceneName);
      co_return;
    }
    if (operation->Superseded()) {
      // Someone asked the engine for another scene directly: this load will never finish.
      _loadRoutine = {};
      _onSceneLoadEnded.Fire(LoadSceneResult::Interrupted, sceneName);
      co_return;
    }
    _onSceneLoadPercentChanged.Fire(operation->Progress());
    co_await engine::NextFrame{};
  }
}

}  // namespace Plinth
