#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/result.h"
#include "engine/core/routine.h"
#include "framework/scene_name.h"
#include "framework/single_instance.h"

namespace Plinth {

class ISceneManager {
 public:
  virtual ~ISceneManager() = default;

  // The engine's open scene; an error when its name is not a SceneName member.
  [[nodiscard]] virtual engine::Result<SceneName> CurrentScene() const = 0;
  virtual engine::Event<SceneName>& OnSceneLoadStartedEvent() = 0;
  // Progress of an asynchronous load, a fraction from 0 to 1.
  virtual engine::Event<float>& OnSceneLoadPercentChangedEvent() = 0;
  virtual engine::Event<LoadSceneResult, SceneName>& OnSceneLoadEndedEvent() = 0;
  // Replaces the open scenes; a change while an asynchronous load runs interrupts that load.
  virtual void ChangeScene(SceneName sceneName, bool async = true) = 0;
  // The same by member name (case-sensitive); any other text is an error and nothing is fired.
  virtual engine::Result<void> ChangeScene(std::string_view sceneName, bool async = true) = 0;
};

class ISceneLoadStartedListener {
 public:
  virtual ~ISceneLoadStartedListener() = default;
  virtual void OnSceneLoadStartedHandler(SceneName sceneName) = 0;
};

class ISceneLoadPercentChangedListener {
 public:
  virtual ~ISceneLoadPercentChangedListener() = default;
  virtual void OnSceneLoadPercentChangedHandler(float percent) = 0;
};

class ISceneLoadEndedListener {
 public:
  virtual ~ISceneLoadEndedListener() = default;
  virtual void OnSceneLoadEndedHandler(LoadSceneResult loadSceneResult, SceneName sceneName) = 0;
};

// The framework's scene-changing service, over the engine's scene loader. It keeps its node
// alive across scene loads.
class SceneManager final : public engine::Component,
                           public ISceneManager,
                           public SingleInstance<SceneManager, ISceneManager> {
 public:
  // The single scene manager, or nullptr before one is created (or once it is destroyed).

  [[nodiscard]] engine::Result<SceneName> CurrentScene() const override;
  engine::Event<SceneName>& OnSceneLoadStartedEvent() override { return _onSceneLoadStarted; }
  engine::Event<float>& OnSceneLoadPercentChangedEvent() override {
    return _onSceneLoadPercentChanged;
  }
  engine::Event<LoadSceneResult, SceneName>& OnSceneLoadEndedEvent() override {
    return _onSceneLoadEnded;
  }
  void ChangeScene(SceneName sceneName, bool async = true) override;
  engine::Result<void> ChangeScene(std::string_view sceneName, bool async = true) override;

  // An asynchronous load started here is still running.
  [[nodiscard]] bool IsLoading() const;

  void Awake() override;

 private:
  engine::Routine LoadRoutine(SceneName sceneName);

  engine::RoutineHandle _loadRoutine;
  // Counts ChangeScene calls: a change made from a handler inside another one is newer.
  unsigned _changeCount = 0;
  engine::Event<SceneName> _onSceneLoadStarted;
  engine::Event<float> _onSceneLoadPercentChanged;
  engine::Event<LoadSceneResult, SceneName> _onSceneLoadEnded;
};

}  // namespace Plinth
