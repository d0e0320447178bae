#pragma once

#include "engine/tween/tween_handle.h"

namespace Plinth {

class TweenExtensions {
 public:
  // Kills the tween only when it is playing (with complete, after jumping it to its end so its
  // end callbacks run) and says whether it did; an empty, paused, finished or killed tween is
  // left as it is.
  static bool KillIfPlaying(const engine::TweenHandle& tween, bool complete = false);
};

}  // namespace Plinth
