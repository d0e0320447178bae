#pragma once

#include "engine/scene/enum_names.h"

namespace Plinth {

// The application's scenes; the member name is the scene's name in the engine.
enum class SceneName : int32_t { InitScene = 0, Game = 1 };
ENGINE_ENUM(SceneName, InitScene, Game)

enum class LoadSceneResult : int32_t { Success = 0, Failed = 1, Interrupted = 2 };
ENGINE_ENUM(LoadSceneResult, Success, Failed, Interrupted)

}  // namespace Plinth
