#pragma once

#include "engine/scene/enum_names.h"

namespace game {

// How an attempt ended; the level controller picks the next level from it.
enum class GameState { Win = 0, Lose = 1 };
ENGINE_ENUM(GameState, Win, Lose)

}  // namespace game
