#pragma once

#include "app/options.h"

namespace washer {

// `--headless --autoplay N`: the bot plays N attempts through the level list, tapping the
// screens' buttons as a player would, and prints a line per attempt and a summary. With
// `--record FILE` the session is written as a replay file as well. 0 when all N were
// played; 1 when the game stopped giving the bot anything to do.
int RunAutoplay(const Options& options);

// `--headless --replay FILE`: plays a recorded session at the fixed step on the progress it
// was recorded with (nothing stored is changed) and prints what it came to as JSON. 0 when
// it came to what the file says, 1 when it did not.
int RunReplay(const Options& options);

// Played and replayed sessions look for the network on this machine only, so a recording runs
// as its replay will and neither waits on an outside resolver inside a frame.
void ProbeThisMachineOnly();

}  // namespace washer
