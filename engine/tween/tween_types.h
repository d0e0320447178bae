#pragma once

#include <cstdint>

namespace engine {

// How a tween plays its cycles after the first: from the start again, back and
// forth, or each cycle continuing from where the last one ended.
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// Which pass of the frame advances a tween: after Update, after LateUpdate,
// or inside each fixed step.
enum class UpdateKind : uint8_t { Normal, Late, Fixed };

// Euler rotations: each axis the shortest way (the default), or the change as given.
enum class RotateMode : uint8_t { Fast, Beyond360 };

// The curve of a path through points.
enum class PathKind : uint8_t { Linear, CatmullRom };

}  // namespace engine
