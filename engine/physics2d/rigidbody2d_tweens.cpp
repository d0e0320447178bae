/*
 * Drives a body's angle from a fixed-update tween; both callbacks hold a Ref, so once the body is
 * gone reads give 0 and writes do nothing.
 */
#include "engine/physics2d/rigidbody2d_tweens.h"

#include "engine/core/ref.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {

Tween Rigidbody2DTweens::Rotation(Rigidbody2D& body, float to, float duration) {
  Ref<Rigidbody2D> ref(body);
  return Tweens::Rotation2D(
             body, [ref] { return ref ? ref->Rotation() : 0.0f; },
             [ref](float degrees) {
               if (Rigidbody2D* b = ref.Get()) b->MoveRotation(degrees);
             },
             to, duration)
      .SetUpdate(UpdateKind::Fixed);
}

}  // namespace engine
