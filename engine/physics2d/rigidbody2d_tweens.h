#pragma once

#include "engine/tween/tweens.h"

namespace engine {

class Rigidbody2D;

// Tweens of 2D bodies, each owned by (and targeting) its body.
class Rigidbody2DTweens {
 public:
  // The body's rotation in degrees through MoveRotation, advanced in the physics step
  // (a fixed-update tween); a plain float tween, no wrapping.
  static Tween Rotation(Rigidbody2D& body, float to, float duration);
};

}  // namespace engine
