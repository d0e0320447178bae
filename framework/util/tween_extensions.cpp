/*
 * Checks IsPlaying first, so Kill is not reached for other tweens.
 */
#include "framework/util/tween_extensions.h"

namespace Plinth {

bool TweenExtensions::KillIfPlaying(const engine::TweenHandle& tween, bool complete) {
  if (!tween.IsPlaying()) return false;
  tween.Kill(complete);
  return true;
}

}  // namespace Plinth
