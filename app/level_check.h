#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace washer {

// The exit status of --check-level when the level has problems (0 when it has none).
inline constexpr int kLevelProblemsExitStatus = 1;

// One thing wrong with a level: where in its file, and what.
struct LevelProblem {
  std::string pointer;  // a JSON pointer into the level file ("" for the whole file)
  std::string message;
};

// Where the machine stands when a level starts, and the sphere its vacuum searches from there.
struct MachineStart {
  engine::Vec3 position{0.0f};
  engine::Vec3 vacuumCentre{0.0f};
  float vacuumRadius = 0.0f;  // 0 when the machine has no vacuum: nothing is in reach
  int obstacleLayer = 11;     // the layer of the props the vacuum swallows
};

// Loads the level file and lists everything wrong with it: load errors (JSON, fields, references,
// as the loader words them), then the level's own rules, read from the loaded tree: a
// LevelSettings on the root naming a kill zone, an end marker right of the machine's start, a
// clothes parent holding maxClothes clothes and a finish area; four or more ascending
// thresholds; a finish area with a palette, a three-point curve and four or more bands sized by
// the unitClothHeight rule; no prop in the vacuum's reach at the start (the vacuum works on the
// start screen, so such a prop is swallowed, thrown out and costs clothes before the first tap).
// Needs the asset folder set, for the templates the level uses.
std::vector<LevelProblem> CheckLevel(const std::string& path, const MachineStart& start);

// The machine's start in the Game scene (WashingMachine's position plus its Machine child's)
// and its vacuum's sphere there, from the machine template's ClothDetector; position 0 and no
// vacuum when the scene does not say.
MachineStart ReadMachineStart();

// Checks the file against ReadMachineStart() and prints each problem as "file: /json/pointer:
// message" on stderr; the exit status for --check-level.
int RunLevelCheck(const std::string& path);

}  // namespace washer
